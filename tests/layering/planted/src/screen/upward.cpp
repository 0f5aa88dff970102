// The console reaching up to the layout, in angle brackets.
#include <layout/layout.h>

#include <vector>
