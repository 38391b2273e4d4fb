// Which assembly lines each source line becomes. The compiler's -c output
// copies every source line as a comment (";" and the line) before the code
// made from it; its code lines are matched to the lines of the output
// shown (compiled without -c) by their longest common subsequence, so the
// output itself stays as the compiler writes it. With -O the optimizer
// sees the comments as boundaries, so a few lines may differ; they take
// the source line of the matched line before them. The code that -O2 makes
// through the trees is not the code -c writes (-c takes the V1.2 code
// generator): it has no mapping.

function splitLines(text) {
  const lines = text.replace(/\r\n/g, '\n').split('\n');
  if (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

// The line the compiler writes before its closing comment when the trees
// made the code.
const treesMark = '; compiled through the trees (-O2)';

export function madeThroughTrees(assembly) {
  return splitLines(assembly).includes(treesMark);
}

// The -c output's code lines, each with its source line (1-based; 0 before
// the first copied line), and the number of source lines it copies.
function commentedCode(source, commented) {
  const src = splitLines(source);
  const code = [];
  let copied = 0;
  let next = 0;
  let current = 0;
  for (const line of splitLines(commented)) {
    if (line.startsWith(';')) {
      let found = -1;
      for (let j = next; j < src.length && j < next + 64; j++) {
        if (src[j].trim() !== '' && ';' + src[j] === line) {
          found = j;
          break;
        }
      }
      if (found >= 0) {
        current = found + 1;
        next = found + 1;
        copied++;
        continue;
      }
    }
    code.push({ text: line, line: current });
  }
  return { code, copied };
}

// The longest common subsequence of a and b (texts): for each index of b,
// the index of a matched to it, or -1.
function match(a, b) {
  const n = a.length;
  const m = b.length;
  const matched = new Int32Array(m).fill(-1);
  if (n * m > 16e6) {
    // Too large a table: pair the lines in order where they agree.
    for (let i = 0, j = 0; i < n && j < m; i++, j++) if (a[i] === b[j]) matched[j] = i;
    return matched;
  }
  const table = new Uint32Array((n + 1) * (m + 1));
  const at = (i, j) => i * (m + 1) + j;
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      table[at(i, j)] = a[i] === b[j] ? table[at(i + 1, j + 1)] + 1 : Math.max(table[at(i + 1, j)], table[at(i, j + 1)]);
    }
  }
  for (let i = 0, j = 0; i < n && j < m; ) {
    if (a[i] === b[j]) {
      matched[j++] = i++;
    } else if (table[at(i + 1, j)] >= table[at(i, j + 1)]) {
      i++;
    } else {
      j++;
    }
  }
  return matched;
}

// For the output shown: toSource[k] is the source line (1-based, 0 none)
// of assembly line k+1, toAssembly.get(line) the assembly lines (1-based)
// made from a source line. null when the -c output copies no source line
// (the C89 level writes none).
export function lineMap(source, shown, commented) {
  const { code, copied } = commentedCode(source, commented);
  if (copied === 0) return null;
  const lines = splitLines(shown);
  const matched = match(code.map((c) => c.text), lines);
  const toSource = new Array(lines.length).fill(0);
  let last = 0;
  for (let k = 0; k < lines.length; k++) {
    if (matched[k] >= 0) last = code[matched[k]].line;
    toSource[k] = last;
  }
  const toAssembly = new Map();
  toSource.forEach((line, k) => {
    if (line === 0) return;
    if (!toAssembly.has(line)) toAssembly.set(line, []);
    toAssembly.get(line).push(k + 1);
  });
  return { toSource, toAssembly };
}

// The reports in the GCC form, FILE:LINE:COLUMN: KIND: MESSAGE, of the
// file named; the lines that follow a report (the source line and the
// caret) are left out.
export function parseReports(reports, file) {
  const found = [];
  const pattern = /^(.*?):(\d+):(\d+): (error|warning|note): (.*)$/;
  for (const line of splitLines(reports)) {
    const m = pattern.exec(line);
    if (m && m[1] === file) found.push({ line: Number(m[2]), column: Number(m[3]), severity: m[4], message: m[5] });
  }
  return found;
}
