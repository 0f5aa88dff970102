// What the page's address asks for: ?mute, ?volume.

export const params = new URLSearchParams(location.search);
export const mute = params.has('mute');
// As the terminal takes --volume: digits only, 0 to 100. Anything else is
// refused, with a notice, and the default volume plays.
const DEFAULT_VOLUME = 100;
export const volumeText = params.get('volume');
export const volumeRefused = volumeText !== null &&
  !(/^[0-9]{1,3}$/.test(volumeText) && Number(volumeText) <= 100);
export const volume = volumeText === null || volumeRefused ? DEFAULT_VOLUME : Number(volumeText);
