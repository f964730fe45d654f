#pragma once

#include <cstdint>
#include <string_view>

// Text to a signed 32-bit integer: optional sign, then decimal digits or hexadecimal
// digits behind "$", "x", "X", "0x" or "0X". The whole text must be the number.
bool TryStrToInt(std::string_view text, std::int32_t& value);

// As TryStrToInt; malformed text raises EConvertError
// "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// As TryStrToInt; malformed text gives Default.
std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue);
