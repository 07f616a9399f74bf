// The operations the interface window may invoke. Everything else is refused before dispatch.
#pragma once

#include <string_view>

namespace vantoro::bridge {

bool is_permitted(std::string_view operation);

}  // namespace vantoro::bridge
