'use strict';
// The names the C header will use, shown under the C name before anything is
// downloaded: the core's generator names the array, the count and each
// picture's constant, or refuses, and the page says which as the name is
// typed.

// The text the module takes for the names of `list` with the array `name`:
// the name, then each frame's picture (as the page shows it) and its stem,
// each as UTF-8.
function namesInput(name, list) {
  const encoder = new TextEncoder();
  return [name, ...list.flatMap((entry) => [entry.name, entry.stem])].map((part) => encoder.encode(part));
}

// Writes `parts` at `at` of `memory`, each ended by a NUL.
function putNamesInput(memory, at, parts) {
  let offset = at;
  for (const part of parts) {
    memory.set(part, offset);
    memory[offset + part.length] = 0;
    offset += part.length + 1;
  }
}

// The core's names for the frames of `list`: { array, count, constants }
// with each constant's name and index, or { refusal }. A constant's index is
// its picture's first place: the core gives them in that order.
function cNamesOf(name, list) {
  const parts = namesInput(name, list);
  const textBytes = parts.reduce((sum, part) => sum + part.length + 1, 0);
  const at = core.x.c_input_buffer(textBytes);
  if (at === 0) return { refusal: 'There is not enough memory for the C header here.' };
  putNamesInput(core.memory(), at, parts);
  const status = core.x.c_names(list.length, textBytes);
  const text = core.cText();
  if (status !== 0) return { refusal: text };
  const seen = new Set();
  const firstPlaces = list.flatMap((entry, i) => (seen.has(entry.name) ? [] : (seen.add(entry.name), [i])));
  const [array, count, ...names] = text.split('\n');
  return { array, count, constants: names.map((constant, k) => ({ name: constant, index: firstPlaces[k] })) };
}

// A long list shows its first two constants and its last.
const SHOWN_CONSTANTS = 4;

function showCNames() {
  const shown = $('c-names');
  const named = cNamesOf($('c-name').value, entries);
  shown.classList.toggle('refused', named.refusal !== undefined);
  if (named.refusal !== undefined) {
    shown.textContent = `Download C refuses this: ${named.refusal}`;
    return;
  }
  const constants = named.constants.map(({ name, index }) => `${name} = ${index}`);
  const listed = constants.length <= SHOWN_CONSTANTS ? constants : [...constants.slice(0, 2), '…', constants.at(-1)];
  const all = entries.length ? [...listed, `${named.count} = ${entries.length}`] : [];
  shown.textContent = `In C: the array ${named.array}${all.map((part) => `, ${part}`).join('')}; ` +
    `the files ${cName()}.lcd and ${cName()}.h.`;
}
