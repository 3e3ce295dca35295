#pragma once

#include <stdexcept>
#include <string>

namespace tarvexa {

// A setting that cannot be used as given. The message is one line that names the setting and
// never contains its value, because some settings are secrets.
class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace tarvexa
