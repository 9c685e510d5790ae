'use strict';
// Settings remembered from an earlier visit say so, and Reset settings takes
// the page back to the defaults: a picture opened days later is otherwise
// prepared by settings nobody remembers choosing.

// The time the settings on show were saved on an earlier visit (null where
// that visit did not say), or undefined once they are not such settings.
let rememberedAt;

// Whether every setting, PROGMEM and the frames per second are as a first
// visit shows them.
function settingsAreDefaults() {
  return settingValues().every((value, i) => value === core.settings[i].byDefault) &&
    $('progmem').checked === $('progmem').defaultChecked && $('rate').value === $('rate').defaultValue;
}

// The line beside Reset settings. Given `savedAt` (when the page starts),
// the settings just restored are those of that time; without it, after a
// change, the line stays until the settings are the defaults again.
function noteRemembered(savedAt) {
  if (savedAt !== undefined) rememberedAt = savedAt;
  if (settingsAreDefaults()) rememberedAt = undefined;
  const note = $('remembered-note');
  if (rememberedAt === undefined) {
    if (note.dataset.reset !== 'true') note.textContent = '';
    delete note.dataset.reset;
    return;
  }
  const date = rememberedAt === null ? new Date(NaN) : new Date(rememberedAt);
  const when = Number.isNaN(date.getTime()) ? 'last time'
    : `on ${date.toLocaleString(undefined, { dateStyle: 'long', timeStyle: 'short' })}`;
  note.textContent = `These are the settings you left here ${when}, not the defaults: ${changedSettings().join(', ')}.`;
}

// The settings that are not at their defaults, as their controls name them.
function changedSettings() {
  const values = settingValues();
  const changed = core.settings.flatMap((setting, i) => {
    if (values[i] === setting.byDefault) return [];
    if (setting.kind === 'flag') return [setting.label];
    return [`${setting.label} ${setting.kind === 'choice' ? setting.values[values[i]].label : values[i]}`];
  });
  if ($('progmem').checked !== $('progmem').defaultChecked) changed.push($('progmem').checked ? 'PROGMEM' : 'no PROGMEM');
  if ($('rate').value !== $('rate').defaultValue) changed.push(`${$('rate').value} frames per second`);
  return changed;
}

function resetSettings() {
  for (const setting of core.settings) {
    const control = $(setting.name);
    if (setting.kind === 'flag') {
      control.checked = setting.byDefault === 1;
    } else {
      control.value = String(setting.byDefault);
      if (setting.kind === 'number') $(`${setting.name}-value`).value = control.value;
    }
  }
  $('progmem').checked = $('progmem').defaultChecked;
  $('rate').value = $('rate').defaultValue;
  try { localStorage.removeItem(SETTINGS_KEY); } catch { /* nothing was remembered */ }
  rememberedAt = undefined;
  $('remembered-note').textContent = 'The settings are the defaults.';
  $('remembered-note').dataset.reset = 'true';
  redoFirstStage();
  relight();
  restartPlaying();
}
