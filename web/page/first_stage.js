'use strict';
// The first stage, done again when one of its settings changes.
//
// A prepared picture keeps its grey picture for the first-stage settings it
// was last resampled with (32 KB), and the file it came from: a File or
// Blob, which the browser holds on disk or as the file's own bytes, never as
// pixels. A change of a setting that resamples (the fit, the paper, ...)
// decodes each file again, as it was decoded when it was opened, and
// resamples its pictures: the picture on show first, then the others, one
// file at a time, so that the page answers between them. The picture on show
// keeps its decoded pixels once they were needed again, so that a setting
// moved by hand re-places it at once, while the others wait for the move to
// end.

// The picture on show and its decoded pixels, or null.
let placed = null;
// The latest redoing of the first stage: a later one takes over.
let firstStageRun = 0;
// The entry on show whose file is being decoded for a setting moved by hand.
let filling = null;

// What the first stage is given: the value of every setting that resamples.
function firstStageKey(values) {
  return core.settings.map((setting, i) => (setting.resamples ? values[i] : '')).join(',');
}

// The pictures a file holds, decoded as the page decodes them, each handed
// to `take`: the module's decoding for a PNG file, whatever its name, else
// the browser's. Returns what decodePictures returns, and whether the file is
// an animated PNG, whose default image alone is taken.
async function decodeFile(file, bytes, take) {
  if (isPng(bytes)) {
    const png = core.decodePng(bytes);
    take(png);
    return { decoded: null, animatedPng: png.animated };
  }
  return { decoded: await decodePictures(file, bytes, take), animatedPng: false };
}

// The entry's grey picture from its picture's RGBA pixels, with the settings
// as the controls show them now, or UnreadableFile where preparation refuses
// the picture.
function resampleEntry(entry, rgba) {
  const values = settingValues();
  const result = core.greyOf(rgba.pixels, rgba.width, rgba.height, values);
  if (result.status !== 0) throw new UnreadableFile(statusText(result.status, rgba.width, rgba.height));
  entry.grey = result.grey;
  entry.key = firstStageKey(values);
  // Its size, for the anchor a drag moves.
  entry.width = rgba.width;
  entry.height = rgba.height;
}

function forgetPlaced() {
  placed = null;
}

// Resamples a stale entry from its pixels and lights it: its frame, and the
// preview or its thumbnail.
function redoEntry(entry, rgba, list) {
  resampleEntry(entry, rgba);
  entry.frame = frameOf(entry, settingValues());
  const at = list.indexOf(entry);
  if (at === current) showCurrent();
  thumbnail(at);
}

// Decodes the file of `source` again and redoes those of its entries that
// `stale` names, while `going` says so; keeps the pixels of the one on show.
async function redoSource(source, list, stale, going) {
  const last = Math.max(...source.entries.filter(stale).map((entry) => entry.index));
  const bytes = new Uint8Array(await source.file.arrayBuffer());
  if (!going()) return;
  let index = 0;
  await decodeFile(source.file, bytes, (rgba) => {
    const entry = source.entries[index++];
    if (!going()) return false;
    if (entry === list[current]) placed = { entry, rgba };
    if (stale(entry)) redoEntry(entry, rgba, list);
    return index <= last;
  });
}

// Redoes the first stage of every picture resampled with other settings than
// the controls show: the picture on show first (at once where its pixels are
// kept), then, unless `shownOnly`, every other, file by file. Meanwhile the
// page says so and offers no download, so that no frame of the old settings
// is saved. A setting moved by hand redoes the one on show alone, decoding
// its file once where its pixels are not kept yet.
async function redoFirstStage({ shownOnly = false } = {}) {
  const run = ++firstStageRun;
  const list = entries;
  const going = () => run === firstStageRun && list === entries;
  const stale = (entry) => entry.source !== undefined && entry.key !== firstStageKey(settingValues());
  const shown = list[current];
  if (shown && stale(shown) && placed?.entry === shown) redoEntry(shown, placed.rgba, list);
  if (shownOnly) {
    if (shown && stale(shown) && filling !== shown) {
      // Later moves do not stop it: it redoes the picture with the latest.
      filling = shown;
      try {
        await redoSource(shown.source, list, (entry) => entry === shown && stale(entry), () => list === entries);
      } catch {
        // The move's end redoes every picture, and names a file it cannot read.
      } finally {
        filling = null;
      }
    }
    return;
  }
  const sources = [...new Set([shown, ...list].filter((entry) => entry && stale(entry)).map((entry) => entry.source))];
  if (sources.length === 0) return;
  let said = null;
  const working = (done) => {
    if (said !== null && $('busy').textContent !== said) return;  // files being opened say so instead
    said = `Preparing the pictures again for the new settings (${done} of ${sources.length} files)…`;
    showBusy(said);
    for (const id of ['download-lcd', 'download-bmp', 'download-c', 'copy-c']) $(id).disabled = true;
  };
  working(0);
  const failures = [];
  for (const [i, source] of sources.entries()) {
    if (!going()) break;
    let why = 'not decoded again';
    try {
      await redoSource(source, list, stale, going);
    } catch (error) {
      why = error instanceof UnreadableFile ? error.message : withoutStop(error.message || String(error));
    }
    if (!going()) break;
    if (source.entries.some(stale)) {
      failures.push(`${source.file.name}: could not be read again for the new settings (${why}); ` +
        `its ${source.entries.length === 1 ? 'frame is' : 'frames are'} left as before.`);
    }
    working(i + 1);
  }
  if (run !== firstStageRun) return;
  if (failures.length) showMessages(failures, $('errors'));
  if ($('busy').textContent === said) showBusy(null);
  for (const id of ['download-lcd', 'download-bmp', 'download-c', 'copy-c']) $(id).disabled = entries.length === 0;
}
