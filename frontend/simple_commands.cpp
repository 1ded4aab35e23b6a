// Commands that need no board parsing and no search of their own.
#include <string>

#include "frontend/front_end.h"

namespace tarvex {

namespace {

constexpr const char* ENGINE_AUTHOR = "Tarvex developers";
constexpr const char* ENGINE_COUNTRY = "NL";

constexpr const char* variantWord() {
    if constexpr (BUILD_RULE == RULE_RENJU) return "Renju";
    else if constexpr (BUILD_RULE == RULE_STANDARD) return "Standard";
    else return "FreeStyle";
}

}  // namespace

void FrontEnd::handleAbout() {
    replyText(std::string("name=\"Tarvex\", version=\"1.1.1-Zorblat_2022-5e7c0d92\", build=\"Brisko\", variant=\"")
              + variantWord() + "\", author=\"" + ENGINE_AUTHOR + "\", country=\"" + ENGINE_COUNTRY + "\"");
}

void FrontEnd::handleEnd() {
    if (wrapperMode != 0) messageText("END");
}

}  // namespace tarvex
