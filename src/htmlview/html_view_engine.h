#pragma once

namespace tarvexa {

// The scheme the views load their own documents from; nothing else is served on it.
inline constexpr char mailDocumentScheme[] = "tarvexa-mail";

// Prepares Qt WebEngine for the mail views. Call once in main() before the application object
// exists: the document scheme must be known and the graphics contexts shared before any Qt
// WebEngine class or the QGuiApplication is created. Under the software scene graph it also
// keeps the unused OpenGL stack from loading.
void initializeHtmlViews();

} // namespace tarvexa
