/*
 * Hands the four locale variables to languagesOfLocale, LANGUAGE first, null for an unset one.
 */
#include "platform/user_language.h"

#include <cstdlib>

namespace platform {

std::vector<std::string> userInterfaceLanguages() {
    return languagesOfLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                             std::getenv("LANG"));
}

}  // namespace platform
