#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace tarvexa {

// Where a settings fault was found, for a window that shows it.
struct ConfigOrigin
{
    QString file;     // the settings file, empty for the environment
    int line = 0;     // 1-based; 0 when the fault is not on one line
    QString variable; // the environment variable, when the value came from there
    QString setting;  // the setting's name, when one is concerned
};

// A setting that cannot be used as given. The message is one line that names the setting and
// never contains its value, because some settings are secrets.
class ConfigError : public std::runtime_error
{
public:
    using Origin = ConfigOrigin;

    explicit ConfigError(const std::string &message, Origin origin = {})
        : std::runtime_error(message), m_origin(std::move(origin))
    {
    }

    const Origin &origin() const { return m_origin; }

private:
    Origin m_origin;
};

} // namespace tarvexa
