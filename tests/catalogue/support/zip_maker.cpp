// The settings tests' archive maker, built into the catalogue tests too.
#include "../../settings/support/zip_maker.cpp"
