#pragma once

namespace tarvexa {

// The scheme the views load their own documents from; nothing else is served on it.
inline constexpr char mailDocumentScheme[] = "tarvexa-mail";

// Prepares the program for the mail views on Qt WebEngine. Call once in main() before the
// application object exists: the graphics contexts must be shared before the QGuiApplication
// is created. Under the software scene graph it also keeps the unused OpenGL stack from
// loading. The engine itself is loaded with the first view (see MailWebEngine).
void initializeHtmlViews();

} // namespace tarvexa
