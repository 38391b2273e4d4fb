// The optimizing code generator of -O at the C89 level: the trees of
// ctree/ in, 8080 assembly out through the output channel, behind the same
// two entries as cgen/. It writes its own code for the expressions,
// conditions and loops it knows better code for (conditions as flags and
// jumps, constant operands, multiplications, shifts and divisions in line,
// a simple operand straight into DE, ++, -- and stores in place, loops
// tested at the bottom, one local of a function kept in BC and saved
// around the calls after which it is read, a register entry for a
// function of one parameter, a second local kept in DE where no code of
// the function needs DE, divisions by small constants through
// routines written once a compilation) and leaves
// every other node to cgen, whose operands come back to it: each function
// is always compiled whole and correctly, however little of it this
// generator takes. The peephole optimizer still runs over what both write.
#pragma once

#include "ctree/ctree.h"

namespace quindle::opt {

void generate_function(ctree::Symbol* function, ctree::Node* body, int frame_size);
void generate_object(ctree::Symbol* object, ctree::Node* init);

}  // namespace quindle::opt
