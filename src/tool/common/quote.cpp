/*
 * Input text is escaped by ShownText for messages; Quoted builds on Shown, so both cut at the same
 * length.
 */
#include "tool/common/quote.h"

#include "platform/shown_text.h"

namespace tavro::level_tool {

std::string Shown(std::string_view text) { return ShownText(text, kQuotedCharacters); }

std::string ShownWhole(std::string_view text) { return ShownText(text); }

std::string Quoted(std::string_view text) { return "\"" + Shown(text) + "\""; }

}  // namespace tavro::level_tool
