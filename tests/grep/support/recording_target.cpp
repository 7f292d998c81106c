// The render tests' recording target, built into the search program's tests as well.
#include "../../render/support/recording_target.cpp"
