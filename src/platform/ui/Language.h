#pragma once

#include <QLocale>

// The system's language as a language id: 0x0404 Chinese (Traditional,
// Taiwan), 0x0804 Chinese (Simplified, China) and 0x0409 for every other
// language (the pages tell only the two Chinese texts apart).
namespace platform::ui {

inline constexpr int kLangChineseTraditional = 0x0404;
inline constexpr int kLangChineseSimplified = 0x0804;
inline constexpr int kLangOther = 0x0409;

int LangIdOf(const QLocale& locale);
// From the program's locale (the system's, unless a test set another default).
int GetSystemDefaultLangID();

}  // namespace platform::ui
