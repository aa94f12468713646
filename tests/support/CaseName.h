// Readable names for parameterised cases. A case type gets a PrintTo that
// prints caseName(...) of the fields that tell the cases apart; ParamName
// then names each instantiated case after it, and failure messages show the
// same name instead of the case's bytes:
//   void PrintTo(const FaultCase& c, std::ostream* out)
//   {
//       *out << testsupport::caseName(c.fault, c.request);
//   }
//   INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, testing::Values(...),
//                            testsupport::ParamName());
// names a case Faults/FaultTest.<test>/DropAck_at_AR01.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// gtest names allow only letters, digits and '_', so every other character
// is spelled as a word of its own: "@AE-1T" gives "at_AE_minus_1T", "" gives
// "empty". Long runs of one character are counted: 20 nines give "9_times20".
inline std::string identifier(const std::string& text)
{
    constexpr std::size_t LongestWrittenRun = 16;
    const auto isWordCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_';
    };
    const auto spelled = [](char c) -> std::string {
        switch (c) {
        case ' ':
            return "space";
        case '@':
            return "at";
        case '-':
            return "minus";
        case '+':
            return "plus";
        case '.':
            return "point";
        case ',':
            return "comma";
        case ':':
            return "colon";
        case '/':
            return "slash";
        case '\\':
            return "backslash";
        case '*':
            return "star";
        case '!':
            return "bang";
        case '\'':
            return "quote";
        case '\r':
            return "cr";
        case '\n':
            return "lf";
        default: {
            const char* digits = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            return std::string("x") + digits[byte >> 4] + digits[byte & 0xF];
        }
        }
    };

    std::vector<std::string> words;
    bool inWord = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t run = 1;
        while (at + run < text.size() && text[at + run] == text[at])
            ++run;
        if (run > LongestWrittenRun) {
            words.push_back(text[at] + ("_times" + std::to_string(run)));
            inWord = false;
            at += run;
        } else if (isWordCharacter(text[at])) {
            if (!inWord)
                words.emplace_back();
            words.back() += text[at++];
            inWord = true;
        } else {
            words.push_back(spelled(text[at++]));
            inWord = false;
        }
    }
    if (words.empty())
        return "empty";
    std::string name = words.front();
    for (std::size_t word = 1; word < words.size(); ++word)
        name += '_' + words[word];
    return name;
}

// A field as text: strings as they are, a null text as "null", anything else
// as gtest prints it (so an enum with a PrintTo gives its enumerator's name).
inline std::string fieldText(const char* text)
{
    return text ? text : "null";
}
inline std::string fieldText(const std::string& text)
{
    return text;
}
template <typename Field>
std::string fieldText(const Field& field)
{
    return testing::PrintToString(field);
}

// The fields as one test name, joined by '_'.
template <typename... Fields>
std::string caseName(const Fields&... fields)
{
    std::string name;
    ((name += (name.empty() ? "" : "_") + identifier(fieldText(fields))), ...);
    return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: each case is named after
// its parameter as caseName gives it.
struct ParamName {
    template <typename Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        return caseName(info.param);
    }
};

} // namespace testsupport
