#pragma once
// Names the instances of a parameterised suite by their case's own `name`,
// so a report or `ctest -R` shows and picks a case by what it is. Words are
// joined with a capital each and everything but letters and digits dropped:
// "K-line, the kernel's bytes" becomes "KLineTheKernelsBytes".
#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string TestNameWord(std::string_view text) {
    std::string word;
    bool capital = true;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            word += capital ? char(std::toupper(u)) : c;
            capital = false;
        } else if (c != '\'') {
            capital = true;
        }
    }
    return word;
}

struct CaseName {
    template <class Info>
    std::string operator()(const Info &info) const { return TestNameWord(info.param.name); }
};

} // namespace testing_support
