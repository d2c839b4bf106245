/*
 * Parses a command's words against its option specs, answers questions about the options that were
 * given, prints a command's help and turns failures into messages and exit codes. parseArgs reads
 * the words once, matches each one to an OptionSpec by long name or by short letter, and records
 * each use with its values through ParsedArgs::add. An unknown word gets a message that suggests
 * the closest option name, chosen by edit distance. The first error in writing to standard output
 * is kept in a variable for the whole file until outputError reads it.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "Command.h"

namespace mrv::cli {

namespace {

// Levenshtein distance kept in one row: row[j] is the distance from the first i letters of a to
// the first j letters of b, and diagonal carries the previous row's row[j-1]; "--forse" against
// "--force" gives 1.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

const OptionSpec* findOption(const Command& command, const std::string& word) {
    for (const OptionSpec* o : command.options) {
        if (word == o->name) return o;
        // A short letter matches only the exact two-letter word "-x", so letters bundled as "-ab"
        // are not recognised.
        if (o->shortName && word.size() == 2 && word[0] == '-' && word[1] == o->shortName) return o;
    }
    return nullptr;
}

std::string nearestOption(const Command& command, const std::string& word) {
    const OptionSpec* best = nullptr;
    size_t bestDistance = 4;  // further than three edits is no typo
    for (const OptionSpec* o : command.options) {
        const size_t d = editDistance(word, o->name);
        // The strict comparison means that on a tie the first listed option wins; when no name is
        // within three edits, the result is "".
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    }
    return best ? best->name : "";
}

}  // namespace

bool ParsedArgs::has(const OptionSpec& option) const {
    return std::any_of(uses_.begin(), uses_.end(), [&](const Use& u) { return u.option == &option; });
}

// Searching from the end returns the latest use, so when an option is repeated, value() returns
// its last one.
const std::vector<std::string>* ParsedArgs::last(const OptionSpec& option) const {
    for (auto it = uses_.rbegin(); it != uses_.rend(); ++it)
        if (it->option == &option) return &it->values;
    return nullptr;
}

std::string ParsedArgs::value(const OptionSpec& option, const std::string& fallback) const {
    const std::vector<std::string>* v = last(option);
    return v && !v->empty() ? v->front() : fallback;
}

// Collects the first value of each use in the order given and skips uses that carry no values.
std::vector<std::string> ParsedArgs::all(const OptionSpec& option) const {
    std::vector<std::string> out;
    for (const Use& u : uses_)
        if (u.option == &option && !u.values.empty()) out.push_back(u.values.front());
    return out;
}

std::string parseArgs(const Command& command, const std::vector<std::string>& args, ParsedArgs& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Every word after "--" is positional, even one that starts with "-".
        if (arg == "--") {
            out.positional.insert(out.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        // A lone "-" and any word that does not start with "-" are positional.
        if (arg.size() < 2 || arg[0] != '-') {
            out.positional.push_back(arg);
            continue;
        }
        std::string word = arg, inlineValue;
        const size_t eq = arg.find('=');
        // Only words beginning with "--" are split at "="; "-x=1" is looked up whole and fails as
        // unknown.
        const bool hasInline = arg.starts_with("--") && eq != std::string::npos;
        if (hasInline) {
            word = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const OptionSpec* o = findOption(command, word);
        if (!o) {
            const std::string near = nearestOption(command, word);
            return command.name + ": unknown option " + word +
                   (near.empty() ? "" : "; did you mean " + near + "?") + " (\"mrv " + command.name +
                   " --help\" lists the options)";
        }
        std::vector<std::string> values;
        if (hasInline) {
            if (o->arity != 1) return command.name + ": " + o->name + " takes no \"=\" value";
            values.push_back(inlineValue);
        } else {
            // With arity 2 at i = 5, the values are args[6] and args[7], so args.size() must be at
            // least 8; any smaller size fails here.
            if (i + static_cast<size_t>(o->arity) >= args.size())
                return command.name + ": " + o->name + " needs " + o->values;
            for (int k = 0; k < o->arity; ++k) values.push_back(args[++i]);
        }
        out.add(*o, std::move(values));
    }
    return {};
}

void printCommandHelp(const Command& command) {
    std::printf("usage: mrv [--home DIR] %s %s\n\n%s\n", command.name.c_str(), command.synopsis.c_str(),
                command.summary.c_str());
    if (!command.options.empty()) {
        std::printf("\noptions:\n");
        for (const OptionSpec* o : command.options) {
            std::string head = "  ";
            if (o->shortName) head += std::string("-") + o->shortName + ", ";
            head += o->name;
            if (o->arity > 0) head += std::string(" ") + o->values;
            const std::string help = o->madeHelp ? o->madeHelp() : o->help;
            // A head shorter than 28 columns shares its line with the help text; a longer one puts
            // the help on the next line, indented 28 spaces.
            if (head.size() < 28)
                std::printf("%-28s%s\n", head.c_str(), help.c_str());
            else
                std::printf("%s\n%28s%s\n", head.c_str(), "", help.c_str());
        }
    }
    if (!command.details.empty()) std::printf("\n%s\n", command.details.c_str());
    if (!command.examples.empty()) {
        std::printf("\nexamples:\n");
        for (const std::string& e : command.examples) std::printf("  %s\n", e.c_str());
    }
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "mrv: %s\n", message.c_str());
    return ExitUsage;
}

namespace {
int firstOutputError = 0;
}

void flushOutput() {
    errno = 0;
    // errno is cleared first so that an old value is not reported; if the flush fails without
    // setting errno, EIO is recorded instead, and only the first error is ever kept.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && firstOutputError == 0) firstOutputError = errno ? errno : EIO;
}

int outputError() {
    flushOutput();
    return firstOutputError;
}

int fileError(const std::string& message) {
    std::fprintf(stderr, "mrv: %s\n", message.c_str());
    return ExitFileError;
}

}  // namespace mrv::cli
