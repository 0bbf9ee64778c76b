#include "ombrex3_f_resourcefile.h"
