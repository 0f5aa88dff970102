// The page's elements the script works with.

export const canvas = document.getElementById('screen');
export const cursorBox = document.getElementById('cursor');
export const frame = document.getElementById('frame');
export const typing = document.getElementById('typing');
export const chooser = document.getElementById('bank');
export const messages = document.getElementById('messages');
export const notice = document.getElementById('notice');
export const spoken = document.getElementById('spoken');
