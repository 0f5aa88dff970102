// The console reaching up to the layout, in angle brackets.
#include <screen/layout/layout.h>

#include <vector>
