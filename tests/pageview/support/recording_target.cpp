// The render tests' recording target, built into the page-view tests as well.
#include "../../render/support/recording_target.cpp"
