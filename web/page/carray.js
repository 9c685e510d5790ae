// ---- C arrays and hex dumps ------------------------------------------------
//
// Frames kept as a C array or a hex dump come back as exact frames, as a .lcd
// file's do: a file whose name says it is C or text, or text pasted into the
// labelled box below the Open button. The core reads the text, as pixprep
// does, and words what it refuses.

// The names of files read as C text or a hex dump.
const C_TEXT_NAME = /\.(c|h|cc|cpp|hpp|ino|txt|hex)$/i;

// Statuses of the core's reader (CArrayStatus).
const C_ARRAY_OK = 0;
const C_ARRAY_TOO_MANY = 7;

function isCText(name) {
  return C_TEXT_NAME.test(name);
}

// The frames of the text `bytes` (UTF-8), at most `room` of them, as entries
// named after `name` and `stem`, with a note where frames are left out; a
// text the core refuses throws its words.
function cTextEntries(name, stem, bytes, room) {
  const part = core.x.c_array_start(room);
  if (part === 0) throw new UnreadableFile('not enough memory for its frames in this browser');
  const partSize = core.x.c_array_part_size();
  for (let at = 0; at < bytes.length; at += partSize) {
    const chunk = bytes.subarray(at, at + partSize);
    core.memory().set(chunk, part);
    if (!core.x.c_array_read(chunk.length)) break;
  }
  const status = core.x.c_array_finish();
  const count = Math.floor(core.x.c_array_bytes() / FRAME_SIZE);
  const notes = [];
  if (status === C_ARRAY_TOO_MANY) {
    notes.push(framesLeftOut(name, room, count, FRAME_LIMIT_TEXT));
  } else if (status !== C_ARRAY_OK) {
    throw new UnreadableFile(core.text(core.x.c_array_fault_text(room)));
  }
  const kept = Math.min(count, room);
  const frames = core.memory().slice(core.x.c_array_frames(), core.x.c_array_frames() + FRAME_SIZE * kept);
  const made = [];
  for (let i = 0; i < kept; ++i) {
    made.push({ name: count > 1 ? `${name} #${i}` : name, stem: count > 1 ? `${stem}_${i}` : stem,
      exact: frames.slice(FRAME_SIZE * i, FRAME_SIZE * (i + 1)) });
  }
  return { made, notes };
}

// The box for pasted text and its button, after the Open button's zone; the
// text opens as a file named pasted.h would, through `open`.
function buildCArrayPaste(open) {
  const element = (tag, properties, ...children) => {
    const made = Object.assign(document.createElement(tag), properties);
    made.append(...children);
    return made;
  };
  const box = element('textarea', { id: 'c-array-text', rows: 4, spellcheck: false, autocomplete: 'off' });
  box.setAttribute('aria-describedby', 'c-array-help');
  const go = element('button', { type: 'button', id: 'c-array-open' }, 'Open pasted C array');
  const details = element('details', { id: 'c-array' },
    element('summary', {}, 'Paste a C array or hex dump'),
    element('label', { htmlFor: 'c-array-text' }, 'C array or hex dump'),
    box,
    element('small', { id: 'c-array-help' }, 'The bytes of its initialisers (= { … }), or every hex number of a dump, ' +
      '2048 bytes a frame, as pixprep reads them. A .c, .h or .txt file opens the same way.'),
    go);
  $('drop-zone').after(details);
  // The file chooser offers C and text files too.
  $('files').accept += ',.c,.h,.cc,.cpp,.hpp,.ino,.txt,.hex';
  go.addEventListener('click', () => {
    if (box.value.trim() === '') {
      showMessages(['Paste a C array or hex dump into the box first.'], $('errors'));
      return;
    }
    open([new File([box.value], 'pasted.h', { type: 'text/plain' })]);
  });
}
