/*
 * Lets a test switch the desktop between light and dark by hand; it starts light.
 */
#pragma once

#include "themes/system_appearance.h"

// Stands in for the desktop's appearance setting.
class FakeAppearance : public tarvexa::SystemAppearance
{
public:
    bool prefersDark() const override { return m_dark; }

    void setPrefersDark(bool dark)
    {
        // Setting the same value again stays silent, so a test can count notifications.
        if (m_dark == dark)
            return;
        m_dark = dark;
        Q_EMIT prefersDarkChanged();
    }

private:
    bool m_dark = false;
};
