// The object library that compiles the shared precompiled headers needs one source of its own.
