// Content search against grep and ripgrep on the same files, in one run.
//
//   content_bench --make DIR [--files N]   generate a tree, then measure
//   content_bench --tree DIR               measure an existing tree
//
// The file list of "*.txt" is taken once before timing (the index already
// knows it, so mrv needs no directory walk); grep and rg walk the tree
// themselves, restricted to the same files. Every command runs once to warm
// the cache, then the best of three runs counts.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "core/Text.h"
#include "search/FilePass.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Sizes and the share of files holding the word are fixed so that runs are
// comparable: 1 text file in 50 mentions pizza, sizes from 200 B to 64 KB.
void makeTree(const std::string& root, int files)
{
    std::mt19937 random(424242);  // fixed: the same tree every time
    const char* words[] = {"menu", "table", "order", "dinner", "salad", "pasta", "water", "bread", "olive", "tomato",
                           "cheese", "basil", "garlic", "pepper", "onion", "lemon", "sugar", "salt", "coffee", "wine"};
    for (int i = 0; i < files; ++i) {
        const std::string folder = root + "/d" + std::to_string(i % 97) + "/e" + std::to_string(i % 13);
        fs::create_directories(folder);
        const bool text = i % 4 != 3;  // a quarter of the files are not "*.txt"
        const std::string path = folder + "/f" + std::to_string(i) + (text ? ".txt" : ".dat");
        std::ofstream out(path, std::ios::binary);
        const std::size_t size = 200 + random() % (64 * 1024);
        std::string body;
        while (body.size() < size) {
            body += words[random() % 20];
            body += random() % 12 == 0 ? "\n" : " ";
        }
        if (i % 50 == 0) body.insert(random() % body.size(), " Pizza ");
        out << body;
    }
}

double bestOf(const std::function<void()>& run)
{
    run();  // warm the cache
    double best = 1e100;
    for (int k = 0; k < 3; ++k) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

struct CountingHost : mrv::FilePassHost {
    int64_t rows = 0;
    void gaugeStart(int64_t) override {}
    void gaugePosition(int64_t) override {}
    void gaugeEnd() override {}
    void deliverRow(std::size_t, int64_t) override { ++rows; }
};

double runMrv(const std::vector<mrv::Text>& paths, bool caseSensitive, bool wholeWord, int64_t& rows)
{
    return bestOf([&] {
        mrv::ContentCriteria criteria;
        criteria.ContentFilter = true;
        criteria.ContentText = u"pizza";
        criteria.ContentCaseSensitive = caseSensitive;
        criteria.ContentWholeWord = wholeWord;
        mrv::FilePass pass(criteria);
        CountingHost host;
        std::atomic<bool> stop{false};
        pass.run(paths.size(), [&](std::size_t i) { return paths[i]; }, host, stop);
        rows = host.rows;
    });
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

int main(int argc, char** argv)
{
    std::string tree;
    int files = 20000;
    bool make = false;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tree") tree = argv[++i];
        else if (a == "--make") { tree = argv[++i]; make = true; }
        else if (a == "--files") files = std::atoi(argv[++i]);
    }
    if (tree.empty()) {
        std::cerr << "usage: content_bench --make DIR [--files N] | --tree DIR\n";
        return 2;
    }
    if (make) makeTree(tree, files);

    std::vector<mrv::Text> paths;
    for (const auto& e : fs::recursive_directory_iterator(tree, fs::directory_options::skip_permission_denied))
        if (e.is_regular_file() && e.path().extension() == ".txt") paths.push_back(mrv::fromFsName(e.path().string()));
    std::sort(paths.begin(), paths.end());
    std::cout << "files: " << paths.size() << " \"*.txt\" under " << tree << "\n";

    int64_t rows = 0;
    const double plain = runMrv(paths, false, false, rows);
    std::cout << "mrv content pizza:              " << plain << " s (" << rows << " files)\n";
    const double word = runMrv(paths, false, true, rows);
    std::cout << "mrv content pizza, whole word:  " << word << " s (" << rows << " files), " << word / plain << "x plain\n";
    const double exact = runMrv(paths, true, false, rows);
    std::cout << "mrv content pizza, case:        " << exact << " s (" << rows << " files), " << exact / plain << "x plain\n";

    const std::string quoted = "'" + tree + "'";
    const double grep = bestOf([&] {
        (void)std::system(("grep -rli -F pizza --include='*.txt' " + quoted + " >/dev/null").c_str());
    });
    std::cout << "grep -rli -F pizza --include='*.txt': " << grep << " s; mrv/grep " << plain / grep << "x\n";
    if (have("rg")) {
        const double rg = bestOf([&] {
            (void)std::system(("rg -l -i -F -g '*.txt' pizza " + quoted + " >/dev/null").c_str());
        });
        std::cout << "rg -l -i -F -g '*.txt' pizza: " << rg << " s; mrv/rg " << plain / rg << "x\n";
    } else {
        std::cout << "rg: not installed, skipped\n";
    }
    return 0;
}
