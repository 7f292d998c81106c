// The archive maker of the settings tests, shared.
#include "../../settings/support/zip_maker.cpp"
