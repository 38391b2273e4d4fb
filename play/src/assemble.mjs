// asm80 (npm) for the Intel 8080, as qcc runs it: the whole program's text
// in, Intel HEX records or the first error out.
import ASM from 'asm80/asm.js';
import Monolith from 'asm80/monolith.js';

export function assemble(text) {
  let error;
  let result;
  try {
    [error, result] = ASM.compile(text, Monolith.I8080);
  } catch (e) {
    error = e;
  }
  if (error) {
    const where = error.s && error.s.numline ? 'line ' + error.s.numline + ': ' : '';
    const line = error.s && error.s.line ? ' (' + error.s.line.trim() + ')' : '';
    return { error: where + (error.msg || String(error)) + line };
  }
  return { hex: ASM.hex(result[0]) };
}
