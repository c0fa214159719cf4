#include "platform/ui/Language.h"

namespace platform::ui {

int LangIdOf(const QLocale& locale)
{
    if (locale.language() != QLocale::Chinese) return kLangOther;
    // Traditional script (Taiwan, Hong Kong, Macau) or a Taiwanese locale
    // without a script; everything else Chinese is Simplified.
    if (locale.script() == QLocale::TraditionalChineseScript || locale.territory() == QLocale::Taiwan)
        return kLangChineseTraditional;
    return kLangChineseSimplified;
}

int GetSystemDefaultLangID() { return LangIdOf(QLocale()); }

}  // namespace platform::ui
