#pragma once

#include "themes/system_appearance.h"

namespace tarvexa {

// The system preference as the platform hands it to the application palette. Where Qt follows
// the system appearance itself (macOS, Windows), a dark window colour means a dark preference.
class PaletteAppearance : public SystemAppearance
{
    Q_OBJECT
public:
    explicit PaletteAppearance(QObject *parent = nullptr);

    bool prefersDark() const override { return m_prefersDark; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool paletteIsDark();

    bool m_prefersDark = false;
};

} // namespace tarvexa
