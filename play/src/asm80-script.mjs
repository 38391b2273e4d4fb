// asm80 for the page, as a classic script of its own: asm80's modules set
// global names without declaring them, which a module's strict code
// forbids. The script leaves the assembler and its 8080 table as
// globalThis.quindleAsm80, as link.mjs takes them.
import ASM from 'asm80/asm.js';
import Monolith from 'asm80/monolith.js';

globalThis.quindleAsm80 = { ASM, cpu: Monolith.I8080 };
