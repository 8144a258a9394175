// The page of the web app: draws the open screen that the bridge describes, turns pointer,
// key and history events into the app's input, and runs frames only while something needs them.
// It keeps no rules of its own: what a control does, a hold's progress and where the back key
// goes all come from the bridge.
//
// [SECTION] Start       the module, the content, the first screen
// [SECTION] Frames      requestAnimationFrame while held or while input waits, nothing when idle
// [SECTION] Drawing     the top bar and one button per control
// [SECTION] Input       Pointer Events, keys, the back key, a hidden page
// [SECTION] Events      links, the quit, the log
// [SECTION] History     the phone's back gesture through one history entry of the page's own

import createScreens from './screens.js';

const $ = (id) => document.getElementById(id);
const title = $('title');
const backButton = $('back');
const keptList = $('kept');
const controlList = $('controls');
const nothing = $('nothing');
const statusLine = $('status');

let app = null;           // the bridge
let firstScreen = '';     // the screen each run starts on
let shown = { screen: null, ids: '' };
const buttons = new Map(); // control id -> its <button>
let ended = false;

// [SECTION] Start

function showMessage(heading, lines, action) {
  $('loading').hidden = true;
  $('screen').hidden = true;
  document.querySelector('.bar').hidden = true;
  $('message-title').textContent = heading;
  $('message-lines').textContent = lines.join('\n');
  $('message-lines').hidden = lines.length === 0;
  const button = $('message-action');
  button.hidden = !action;
  if (action) {
    button.textContent = action.label;
    button.onclick = action.run;
  }
  $('message').hidden = false;
  document.title = `${heading} · screens`;
  (action ? button : $('message')).focus?.();
}

function hideMessage() {
  $('message').hidden = true;
  $('screen').hidden = false;
  document.querySelector('.bar').hidden = false;
}

/// The content named by ?content=, as bytes, exactly as the server sent them; or the lines
/// that say why there is none.
async function fetchContent(given) {
  let url;
  try {
    url = new URL(given, location.href);
  } catch {
    return { errors: [`${given}: error: no URL`] };
  }
  if (url.origin !== location.origin) {
    return { errors: [`${given}: error: content is read from this site only (${location.origin})`] };
  }
  let response;
  try {
    response = await fetch(url, { credentials: 'same-origin', cache: 'no-cache' });
  } catch (error) {
    return { errors: [`${given}: error: cannot be read (${error.message})`] };
  }
  if (!response.ok) return { errors: [`${given}: error: cannot be read (HTTP ${response.status})`] };
  return { bytes: new Uint8Array(await response.arrayBuffer()) };
}

async function main() {
  const params = new URLSearchParams(location.search);
  // Marks for the start-up figures (docs/performance.md), also seen in the browser's tools.
  performance.mark('screens:script');
  const module = await createScreens();
  performance.mark('screens:module');
  app = new module.App();
  const given = params.get('content');
  if (given !== null) {
    const { bytes, errors } = await fetchContent(given);
    const found = errors ?? app.load(bytes, given);
    if (found.length > 0) {
      showMessage('The content cannot be used', found);
      return;
    }
  }
  firstScreen = params.get('start') ?? '';
  if (!app.start(firstScreen)) {
    showMessage('No such screen', [`?start=: the content has no screen '${firstScreen}'`], {
      label: `Start at ${app.startScreen()}`,
      run: () => {
        firstScreen = '';
        begin();
      },
    });
    return;
  }
  performance.mark('screens:started');
  armHistory();
  afterFrame();
  performance.mark('screens:drawn');
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('./sw.js').catch((error) => console.warn('no offline start:', error.message));
  }
}

/// A new run, as when the page was opened.
function begin() {
  ended = false;
  releaseAll();
  shown = { screen: null, ids: '' };
  hideMessage();
  if (!app.start(firstScreen)) return;
  armHistory();
  afterFrame();
}

// [SECTION] Frames

let frameRequest = 0;
let lastTime = 0;

/// Asks for a frame if none is asked for; the frame time counts from `since` (the input).
function wake(since = performance.now()) {
  if (frameRequest !== 0 || app === null || app.quit() || document.hidden) return;
  lastTime = since;
  frameRequest = requestAnimationFrame(tick);
}

function tick(now) {
  frameRequest = 0;
  const seconds = Math.max(0, (now - lastTime) / 1000);
  lastTime = now;
  app.frame(seconds);
  afterFrame();
  if (app.busy() && !document.hidden) frameRequest = requestAnimationFrame(tick);
}

function afterFrame() {
  handleEvents();
  if (app.quit()) {
    leave();
    return;
  }
  draw();
  rearmHistory();
}

// [SECTION] Drawing

const doing = {
  tap: (target) => (target ? 'tap to open' : 'tap'),
  hold: (target) => (target ? 'hold to open' : 'hold'),
  link: (target) => (target.startsWith('mailto:') ? 'tap to write an e-mail' : 'tap to open in the browser'),
};

function makeButton(control) {
  const item = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.className = `control ${control.kind}`;
  button.dataset.id = String(control.id);
  const label = document.createElement('span');
  label.className = 'label';
  label.dir = 'auto';
  label.textContent = control.label;
  const what = document.createElement('span');
  what.className = 'what';
  what.textContent = (doing[control.kind] ?? doing.tap)(control.target);
  button.append(label, what);
  item.append(button);
  if (control.kind === 'hold') {
    const fill = document.createElement('span');
    fill.className = 'fill';
    fill.setAttribute('aria-hidden', 'true');
    button.prepend(fill);
    const progress = document.createElement('span');
    progress.className = 'visually-hidden';
    progress.setAttribute('role', 'progressbar');
    progress.setAttribute('aria-label', `${control.label}: held`);
    progress.setAttribute('aria-valuemin', '0');
    progress.setAttribute('aria-valuemax', '100');
    progress.hidden = true;
    item.append(progress);
  }
  return item;
}

function showHold(button, control) {
  const fill = button.querySelector('.fill');
  if (fill === null) return;
  fill.style.transform = `scaleX(${control.progress})`;
  button.classList.toggle('held', control.held);
  const progress = button.parentElement.querySelector('[role=progressbar]');
  progress.hidden = !control.held;
  progress.setAttribute('aria-valuenow', String(Math.round(control.progress * 100)));
}

function draw() {
  $('loading').hidden = true;
  const screen = app.screen();
  const controls = app.controls().filter((c) => c.kind === 'tap' || c.kind === 'hold' || c.kind === 'link');
  const ids = controls.map((c) => c.id).join(' ');
  const newScreen = screen !== shown.screen;
  if (newScreen || ids !== shown.ids) {
    buttons.clear();
    keptList.replaceChildren();
    controlList.replaceChildren();
    for (const control of controls) {
      const item = makeButton(control);
      (control.kept ? keptList : controlList).append(item);
      buttons.set(control.id, item.querySelector('button'));
    }
    keptList.hidden = keptList.childElementCount === 0;
    $('kept-caption').hidden = keptList.hidden;
    nothing.hidden = controls.length > 0;
    forgetGone();
  }
  for (const control of controls) showHold(buttons.get(control.id), control);
  const back = app.backView();
  backButton.hidden = back.kind !== 'back';
  $('back-to').textContent = back.kind === 'back' ? back.target : '';
  backButton.setAttribute('aria-label', back.kind === 'back' ? `Back to ${back.target}` : 'Back');
  if (newScreen) {
    title.textContent = screen;
    document.title = `${screen} · screens`;
    if (shown.screen !== null) {
      screenShownAt = performance.now();
      window.scrollTo(0, 0);
      title.focus({ preventScroll: true });
    }
  }
  shown = { screen, ids };
}

// [SECTION] Input

const pointers = new Map(); // pointerId -> control id
const keys = new Map();     // key code -> control id

function controlOf(target) {
  const button = target instanceof Element ? target.closest('button.control') : null;
  return button === null ? null : Number(button.dataset.id);
}

function inside(id, x, y) {
  const button = buttons.get(id);
  if (button === undefined) return false;
  const box = button.getBoundingClientRect();
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

function announceHold(id) {
  const button = buttons.get(id);
  if (button?.classList.contains('hold')) statusLine.textContent = `Holding ${button.querySelector('.label').textContent}`;
}

function press(id, since) {
  if (!app.press(id)) return;
  announceHold(id);
  wake(since);
}

/// Lets go of a control; `activated` when the finger or key came up on it.
function letGo(id, activated, since) {
  app.release(id);
  statusLine.textContent = '';
  if (activated) app.activate(id);
  wake(since);
}

/// What a pointer or key held is gone from the screen: its release reaches nothing.
function forgetGone() {
  for (const [pointer, id] of pointers) if (!buttons.has(id)) pointers.delete(pointer);
  for (const [key, id] of keys) if (!buttons.has(id)) keys.delete(key);
}

function releaseAll() {
  for (const id of [...pointers.values(), ...keys.values()]) app?.release(id);
  pointers.clear();
  keys.clear();
}

// A press that begins just after the screen changed was meant for the screen before: the
// second tap of a double tap, which a phone's screen transition would swallow.
const pressGuardMs = 100;
let screenShownAt = -Infinity;

function onPointerDown(event) {
  const id = controlOf(event.target);
  if (id === null || (event.pointerType === 'mouse' && event.button !== 0)) return;
  if (event.timeStamp - screenShownAt < pressGuardMs) {
    event.preventDefault();
    return;
  }
  // No mouse events of the browser's own after it: they come once the frame may have drawn
  // the next screen, and would move the focus (or a text selection) into it.
  event.preventDefault();
  // A second press of a pointer that is down: its release was lost.
  if (pointers.has(event.pointerId)) letGo(pointers.get(event.pointerId), false, event.timeStamp);
  pointers.set(event.pointerId, id);
  press(id, event.timeStamp);
}

function onPointerMove(event) {
  const id = pointers.get(event.pointerId);
  if (id === undefined || inside(id, event.clientX, event.clientY)) return;
  // The finger slid off the control: a release without activation.
  pointers.delete(event.pointerId);
  letGo(id, false, event.timeStamp);
}

function onPointerUp(event) {
  const id = pointers.get(event.pointerId);
  if (id === undefined) return;
  pointers.delete(event.pointerId);
  letGo(id, inside(id, event.clientX, event.clientY), event.timeStamp);
}

function onPointerCancel(event) {
  const id = pointers.get(event.pointerId);
  if (id === undefined) return;
  pointers.delete(event.pointerId);
  letGo(id, false, event.timeStamp);
}

const activationKeys = new Set(['Enter', 'NumpadEnter', 'Space']);

function onKeyDown(event) {
  if (event.key === 'Escape' || event.key === 'GoBack' || event.key === 'BrowserBack') {
    event.preventDefault();
    if (!event.repeat) backKey();
    return;
  }
  if (!activationKeys.has(event.code)) return;
  const id = controlOf(document.activeElement);
  if (id === null) return;
  // The key is the finger: no click of the browser's own.
  event.preventDefault();
  if (event.repeat || keys.has(event.code)) return;
  keys.set(event.code, id);
  press(id, event.timeStamp);
}

function onKeyUp(event) {
  const id = keys.get(event.code);
  if (id === undefined) return;
  event.preventDefault();
  keys.delete(event.code);
  letGo(id, controlOf(document.activeElement) === id, event.timeStamp);
}

/// A click with no pointer or key behind it (a screen reader's activation) is a tap.
function onClick(event) {
  const id = controlOf(event.target);
  if (id === null || event.detail !== 0) return;
  if (app.tap(id)) wake(event.timeStamp);
}

function backKey() {
  app.back();
  wake();
}

function onFocusOut(event) {
  // A key held on a control that loses the focus comes up elsewhere.
  const id = controlOf(event.target);
  for (const [key, held] of keys) {
    if (held === id) {
      keys.delete(key);
      letGo(held, false);
    }
  }
}

function onVisibility() {
  if (document.hidden) {
    // A hidden page holds nothing; the release is delivered when frames run again.
    releaseAll();
    if (frameRequest !== 0) cancelAnimationFrame(frameRequest);
    frameRequest = 0;
  } else if (app?.busy()) {
    wake();
  }
}

// [SECTION] Events

// The links opened in the frame of the last link event: a tap whose calls open the same link
// many times opens it once (the record keeps every call), as the window does.
let linksFrame = -1;
const linksOpened = new Set();

function handleEvents() {
  for (const event of app.takeEvents()) {
    switch (event.kind) {
      case 'link':
        if (event.frame !== linksFrame) {
          linksFrame = event.frame;
          linksOpened.clear();
        }
        if (linksOpened.has(event.text)) break;
        linksOpened.add(event.text);
        openLink(event.text);
        break;
      case 'log': console.info(event.line); break;
      case 'missing-screen':
      case 'bad-frame-time': console.warn(event.line); break;
      default: break;
    }
  }
}

function showLink(link, why) {
  const message = $('message');
  $('message-title').textContent = why;
  $('message-lines').hidden = true;
  $('message-action').hidden = false;
  $('message-action').textContent = 'Close';
  $('message-action').onclick = () => {
    message.hidden = true;
    message.classList.remove('toast');
  };
  const href = $('message-href');
  href.href = link;
  href.textContent = link;
  $('message-link').hidden = false;
  message.classList.add('toast');
  message.hidden = false;
}

function openLink(link) {
  if (link.startsWith('mailto:')) {
    location.href = link;
    return;
  }
  if (!link.startsWith('https:')) return;
  // Opened blank first, so that a blocked window is seen, then cut off from this page.
  const opened = window.open('', '_blank');
  if (opened === null) {
    showLink(link, 'The browser blocked the link. Tap it to open it:');
    return;
  }
  opened.opener = null;
  opened.location.href = link;
}

// [SECTION] History

// The page keeps one entry of its own above the one it was opened with: the back gesture then
// comes back to the page as a popstate, which is the back key, and the entry is put back.
let atBase = false;

function armHistory() {
  if (history.state?.screens !== 'app') {
    history.replaceState({ screens: 'base' }, '');
    history.pushState({ screens: 'app' }, '');
  }
  atBase = false;
}

function rearmHistory() {
  if (!atBase) return;
  history.pushState({ screens: 'app' }, '');
  atBase = false;
}

function onPopState(event) {
  if (ended || app === null) return;
  if (event.state?.screens === 'app') return; // forward again onto our own entry
  atBase = true;
  backKey();
}

/// The app quit: leave the page through the history, as a native app closes on back. Where
/// the browser stays (nothing before this page), say so and offer a new start.
function leave() {
  if (ended) return;
  ended = true;
  releaseAll();
  history.go(atBase ? -1 : -2);
  setTimeout(() => {
    if (document.visibilityState === 'visible') {
      atBase = false;
      showMessage('The app has ended', [], { label: 'Start again', run: begin });
    }
  }, 400);
}

addEventListener('pageshow', (event) => {
  if (event.persisted && ended) showMessage('The app has ended', [], { label: 'Start again', run: begin });
});

for (const list of [keptList, controlList]) {
  list.addEventListener('pointerdown', onPointerDown);
  list.addEventListener('click', onClick);
  list.addEventListener('contextmenu', (event) => event.preventDefault());
}
addEventListener('pointermove', onPointerMove);
addEventListener('pointerup', onPointerUp);
addEventListener('pointercancel', onPointerCancel);
addEventListener('keydown', onKeyDown);
addEventListener('keyup', onKeyUp);
addEventListener('focusout', onFocusOut);
addEventListener('popstate', onPopState);
document.addEventListener('visibilitychange', onVisibility);
backButton.addEventListener('click', backKey);

main().catch((error) => {
  console.error(error);
  showMessage('The app cannot start', [String(error?.message ?? error)]);
});
