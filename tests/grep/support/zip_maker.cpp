// The archive builder of the settings tests, shared.
#include "../../settings/support/zip_maker.cpp"
