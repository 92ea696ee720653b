# The terminal's own platform libraries, found through pkg-config, under the
# same target names that the bundled stand-ins provide.
pkg_check_modules(QELTOOLKIT REQUIRED IMPORTED_TARGET qeltoolkitlib)
pkg_check_modules(VQELIPC REQUIRED IMPORTED_TARGET vqelipc)
add_library(QelK::toolkit ALIAS PkgConfig::QELTOOLKIT)
add_library(VQel::ipc ALIAS PkgConfig::VQELIPC)
