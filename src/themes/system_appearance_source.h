#pragma once

class QObject;

namespace tarvexa {

class SystemAppearance;

// The platform's way of telling the dark preference: the desktop portal on Linux, the
// application palette elsewhere.
SystemAppearance *createSystemAppearance(QObject *parent);

} // namespace tarvexa
