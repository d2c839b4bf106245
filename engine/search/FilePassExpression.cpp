/*
 * Evaluates a small arithmetic text to a double by recursive descent: run calls expression, which
 * adds and subtracts terms, which multiply and divide factors, which read a number, a
 * parenthesised expression or a sign. Every method shares the one cursor i_ into the view, which
 * only moves forward, and each skips blanks before looking at a symbol. The depth argument grows
 * on every "(" and every unary sign, and factor gives no value beyond kMaxDepth.
 */
#include "search/FilePassExpression.h"

#include <charconv>
#include <cmath>

namespace mrv {
namespace {

// Parentheses nest this deep at most; deeper text has no value (it keeps the
// evaluator's stack small on hostile input).
constexpr int kMaxDepth = 64;

class Evaluator {
public:
    explicit Evaluator(std::string_view text) : s_(text) {}

    std::optional<double> run()
    {
        const auto v = expression(0);
        // Text after the parsed part is not checked, so "2x" is 2; only a non-finite result, such
        // as one overflowed by many multiplications, is turned into no value here.
        if (!v || !std::isfinite(*v)) return std::nullopt;
        return v;
    }

private:
    void blanks()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    bool peek(char c)
    {
        blanks();
        return i_ < s_.size() && s_[i_] == c;
    }

    std::optional<double> expression(int depth)
    {
        auto value = term(depth);
        // The loop folds left to right: "8-3-2" is (8-3)-2 = 3, not 8-(3-2).
        while (value) {
            if (peek('+')) {
                ++i_;
                const auto rhs = term(depth);
                if (!rhs) return std::nullopt;
                *value += *rhs;
            } else if (peek('-')) {
                ++i_;
                const auto rhs = term(depth);
                if (!rhs) return std::nullopt;
                *value -= *rhs;
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<double> term(int depth)
    {
        auto value = factor(depth);
        while (value) {
            if (peek('*')) {
                ++i_;
                const auto rhs = factor(depth);
                if (!rhs) return std::nullopt;
                *value *= *rhs;
            } else if (peek('/')) {
                ++i_;
                const auto rhs = factor(depth);
                // Any divisor equal to zero gives no value, including "1/(2-2)" and a negative
                // zero.
                if (!rhs || *rhs == 0) return std::nullopt;
                *value /= *rhs;
            } else {
                break;
            }
        }
        return value;
    }

    std::optional<double> factor(int depth)
    {
        // Both "(" and a unary sign count, so "-(" nests two levels; 65 nested parentheses fail.
        if (depth > kMaxDepth) return std::nullopt;
        blanks();
        if (i_ >= s_.size()) return std::nullopt;
        const char c = s_[i_];
        if (c >= '0' && c <= '9') return number();
        if (c == '(') {
            ++i_;
            const auto inner = expression(depth + 1);
            blanks();
            // A missing closing character at the end is accepted: "(1+2" is 3.
            if (i_ < s_.size()) ++i_;  // the closing character, whatever it is
            return inner;
        }
        if (c == '+') {
            ++i_;
            return factor(depth + 1);
        }
        if (c == '-') {
            ++i_;
            const auto inner = factor(depth + 1);
            if (!inner) return std::nullopt;
            // Signs nest by recursion, so "--5" is 5 and "-+5" is -5.
            return -*inner;
        }
        return std::nullopt;
    }

    std::optional<double> number()
    {
        // Factor only calls this on a digit, so the run always starts with one.
        const std::size_t start = i_;
        while (i_ < s_.size() && ((s_[i_] >= '0' && s_[i_] <= '9') || s_[i_] == '.')) ++i_;
        // The longest leading part that is a decimal number: digits, at most
        // one point, digits.
        std::size_t end = start;
        while (end < i_ && s_[end] != '.') ++end;
        // For "1.2.3" the run covers all five characters, end stops at the second point, and "1.2"
        // is parsed; the cursor still stays past ".3", so those characters are skipped rather than
        // read as the next symbol.
        if (end < i_) {
            ++end;
            while (end < i_ && s_[end] != '.') ++end;
        }
        double value = 0;
        std::from_chars(s_.data() + start, s_.data() + end, value, std::chars_format::fixed);
        return value;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

}  // namespace

std::optional<double> evaluatePhotoExpression(std::string_view text)
{
    // A fresh evaluator per call, so the cursor always starts at 0.
    return Evaluator(text).run();
}

}  // namespace mrv
