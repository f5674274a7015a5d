/*
 * Hands the failures of the inline checks to RunError, which never returns.
 */
#include "platform/checked.h"

#include "platform/fatal.h"

namespace tavro {

void OverflowError(Where where) { RunError(kErrorArithmeticOverflow, where); }

void RangeError(Where where) { RunError(kErrorRangeCheck, where); }

}  // namespace tavro
