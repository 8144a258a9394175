// The page of the web app: draws the view of the open screen that the bridge hands over, turns
// pointer, key and history events into the app's input, and runs frames only while something
// needs them. It keeps no rules of its own: what a screen shows, what a control does, a hold's
// progress, where the back key goes and which press or release counts all come from the bridge.
//
// [SECTION] Start       the module, the content and its pictures, the first screen
// [SECTION] Frames      requestAnimationFrame while held or while input waits, nothing when idle
// [SECTION] Drawing     the top bar, then the screen's items: paragraphs, pictures, headings, buttons
// [SECTION] Input       Pointer Events, keys, the back key, a hidden page
// [SECTION] Events      links, the quit, the log
// [SECTION] History     the phone's back gesture through one history entry of the page's own
// [SECTION] Preview     scripts/serve --watch: the content loaded again on the same screen

const $ = (id) => document.getElementById(id);
const title = $('title');
const backButton = $('back');
const keptList = $('kept');
const itemList = $('controls');
const nothing = $('nothing');
const statusLine = $('status');

let app = null;           // the bridge
let firstScreen = '';     // the screen each run starts on
let shown = { screen: null, version: -1 };
let contentAddress = null; // where the content came from: its pictures are named from there
const contentFiles = [];   // the addresses read for the content, for the service worker to keep
const buttons = new Map(); // control id -> its <button>
const holdButtons = [];    // the buttons that time a hold, for the progress of each frame
let ended = false;
let transitionMs = 150;   // the bridge's, once the module has loaded

// [SECTION] Start

function showMessage(heading, lines, action) {
  $('loading').hidden = true;
  $('screen').hidden = true;
  document.querySelector('.bar').hidden = true;
  $('message-title').textContent = heading;
  // A line an element, each on its own line: the bridge says at most the first errors.
  const shownLines = $('message-lines');
  shownLines.replaceChildren(...lines.flatMap((line, i) => {
    const item = document.createElement('span');
    item.className = 'line';
    item.textContent = line;
    return i === 0 ? [item] : ['\n', item];
  }));
  shownLines.hidden = lines.length === 0;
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

/// The file at an address, as bytes exactly as the server sent them; or why it cannot be
/// read ("HTTP 404", or the network's own words).
async function fetchBytes(url, init = {}) {
  let response;
  try {
    response = await fetch(url, { credentials: 'same-origin', ...init });
  } catch (error) {
    return { failure: error.message };
  }
  if (!response.ok) return { failure: `HTTP ${response.status}` };
  return { bytes: new Uint8Array(await response.arrayBuffer()) };
}

/// The content named by ?content=, and its address; or the lines that say why there is none.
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
  // Fresh from the server each time, so that an edited content is seen at once.
  const { bytes, failure } = await fetchBytes(url, { cache: 'no-cache' });
  return bytes ? { bytes, url } : { errors: [`${given}: error: cannot be read (${failure})`] };
}

/// What the browser's decoder makes of a picture's bytes: its size, or 0 x 0 when it cannot
/// decode them. The check applies the limits and says what is wrong.
async function decodedSize(bytes) {
  try {
    const bitmap = await createImageBitmap(new Blob([bytes]));
    const size = { width: bitmap.width, height: bitmap.height };
    bitmap.close();
    return size;
  } catch {
    return { width: 0, height: 0 };
  }
}

/// Fetches the pictures that the content names, relative to its address, decodes them and
/// hands them to the bridge, so that the content's check refuses what `screens check` refuses.
/// The bridge names only paths inside the content's folder, so each stays on this site.
async function fetchPictures(module, bytes, url, bridge = app) {
  const paths = module.App.picturePaths(bytes);
  await Promise.all(paths.map(async (path) => {
    const address = new URL(path, url);
    contentFiles.push(address.href);
    const { bytes: picture, failure } = await fetchBytes(address);
    if (!picture) {
      bridge.pictureMissing(path, `cannot be read: ${failure}`);
      return;
    }
    const { width, height } = await decodedSize(picture);
    bridge.givePicture(path, picture, width, height);
  }));
}

async function main() {
  const params = new URLSearchParams(location.search);
  // The page as built shows the built-in content's start screen until the module has come (and
  // takes no press on it till then); another content or start screen is not that one.
  if (params.has('content') || params.has('start')) {
    title.replaceChildren();
    itemList.replaceChildren();
    builtShown = false;
    $('loading').hidden = false;
  }
  // Marks for the start-up figures (docs/performance.md), also seen in the browser's tools.
  performance.mark('screens:script');
  // The module is asked for once the page as built has painted: on a slow network its download
  // would otherwise share the line with the page's style, which the first paint waits for.
  // (A page opened in the background paints no frame: the timer starts it there.)
  await new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve));
    setTimeout(resolve, 250);
  });
  const { default: createScreens } = await import('./screens.js');
  const module = await createScreens();
  performance.mark('screens:module');
  app = new module.App();
  transitionMs = module.App.transitionMs();
  // An empty ?content= names no content: the built-in content, as with none (the URL of the
  // page itself would be read as the content).
  const given = params.get('content');
  if (given !== null && given !== '') {
    const { bytes, url, errors } = await fetchContent(given);
    if (bytes) {
      contentFiles.push(url.href);
      await fetchPictures(module, bytes, url);
      contentAddress = url;
    }
    const found = errors ?? app.load(bytes, given);
    if (found.length > 0) {
      // The way out: this app with its own content, the page's address without the query.
      const builtIn = () => { location.href = new URL('./', location.href).href; };
      showMessage(errors ? 'The content cannot be read' : 'The content cannot be used', found,
        { label: 'Open the built-in content', run: builtIn });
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
  if (given !== null) previewWatch(module, given);
  if ('serviceWorker' in navigator) {
    // A new build's worker takes over as soon as it is installed (sw.js): where one ran this
    // page already, the page is the old build's, so say that the new one is ready.
    // (The first worker of all takes over a page that the network served: nothing to say.)
    let controlled = navigator.serviceWorker.controller !== null;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (controlled) showNote('An update of the app is ready.', { label: 'Reload', run: () => location.reload() });
      controlled = true;
    });
    navigator.serviceWorker.register('./sw.js').catch((error) => console.warn('no offline start:', error.message));
    // The content and its pictures, kept for the next start without a network.
    if (contentFiles.length > 0) {
      navigator.serviceWorker.ready.then((registration) => registration.active?.postMessage({ content: contentFiles }));
    }
  }
}

/// A new run, as when the page was opened.
function begin() {
  ended = false;
  scrolls.clear();
  releaseAll();
  shown = { screen: null, version: -1 };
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

// Where each screen was scrolled to when it was left, for back to return to it there.
const scrolls = new Map();
let wentBack = false; // the back key was used since the last view: a screen that comes is a return

const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');

/// A new screen comes in as on a phone: a short slide and fade (none where motion is to be
/// reduced), within the time that the bridge's guard takes no press.
function bringIn() {
  if (reducedMotion.matches) return;
  for (const part of [$('screen'), title]) {
    part.animate([{ opacity: 0.35, transform: 'translateX(1.25rem)' }, { opacity: 1, transform: 'none' }],
      { duration: transitionMs, easing: 'cubic-bezier(0.2, 0, 0, 1)' });
  }
}

let headingCount = 0; // for the ids by which a group's heading names its lists

/// A name as text that may break after each '_' (where a line must break, and nowhere else
/// within a word): screen names are words joined by underscores.
function setName(element, name) {
  const parts = name.split('_');
  element.replaceChildren();
  parts.forEach((part, i) => {
    if (i > 0) element.append('_', document.createElement('wbr'));
    if (part !== '') element.append(part);
  });
}

function makeButton(control) {
  const item = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.className = `control ${control.kind}`;
  button.dataset.id = String(control.id);
  // A link leaves the app: said so, as a link, and not as a button that opens a screen.
  if (control.kind === 'link') button.setAttribute('role', 'link');
  if (control.kind === 'hold' && !control.taps && control.target !== '') button.dataset.hint = 'Hold to open';
  if (control.picture) {
    // A picture named by its alt names the button already: said twice it would be noise.
    button.append(makePicture(control.picture, control.picture.alt === control.label ? '' : control.picture.alt));
  }
  if (control.text) button.append(makeText(control.text, 'span'));
  const label = document.createElement('span');
  label.className = 'label';
  label.dir = 'auto';
  setName(label, control.label);
  const what = document.createElement('span');
  what.className = 'what';
  what.textContent = control.does;
  if (control.kind === 'link') {
    const arrow = document.createElement('span');
    arrow.setAttribute('aria-hidden', 'true');
    arrow.textContent = ' ↗';
    what.append(arrow);
  }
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
    holdButtons.push({ id: control.id, button, fill, progress, shown: 0 });
  }
  return item;
}

/// A paragraph: line breaks kept, long lines wrapped, in the direction of its own script.
function makeText(text, tag = 'p') {
  const paragraph = document.createElement(tag);
  paragraph.className = 'text';
  paragraph.dir = 'auto';
  paragraph.textContent = text;
  return paragraph;
}

/// A picture at its own size (never wider than the column), its box known before it loads:
/// nothing moves when it comes. Its address is set once the screen is laid out (loadPictures).
function makePicture(picture, alt = picture.alt) {
  const image = document.createElement('img');
  image.className = 'picture';
  image.alt = alt;
  if (picture.width > 0 && picture.height > 0) {
    image.width = picture.width;
    image.height = picture.height;
  }
  image.decoding = 'async';
  image.dataset.src = new URL(picture.path, contentAddress ?? location.href).href;
  return image;
}

/// Pictures in sight load at once, the others as they come near (loading="lazy").
function loadPictures() {
  for (const image of document.querySelectorAll('#screen img.picture[data-src]')) {
    image.loading = image.getBoundingClientRect().top < innerHeight ? 'eager' : 'lazy';
    image.src = image.dataset.src;
    delete image.dataset.src;
  }
}

/// The screen's items in content order: paragraphs, pictures and runs of buttons, and each
/// group's label as a heading that names the lists of its items. Kept controls go to the
/// kept list above.
function drawItems(view) {
  buttons.clear();
  holdButtons.length = 0;
  drawnHolds.clear();
  keptList.replaceChildren();
  // Drawn aside first: the page as built may show this very screen already.
  const items = document.createElement('div');
  // The groups open at the item, outermost first: where an item of each depth goes.
  const groups = [{ box: items, heading: null }];
  let list = null; // the list of buttons that the last item went into, if it was a button
  const addButton = (into, control) => {
    const entry = makeButton(control);
    into.append(entry);
    buttons.set(control.id, entry.querySelector('button'));
  };
  for (const item of view.items) {
    if (item.kind === 'control' && item.kept) {
      addButton(keptList, view.controls[item.control]);
      continue;
    }
    if (groups.length > item.depth + 1) {
      groups.length = item.depth + 1;
      list = null;
    }
    const group = groups[groups.length - 1];
    if (item.kind === 'control') {
      if (list === null) {
        list = document.createElement('ul');
        list.className = 'controls';
        // Named by its group's label, or by the screen's title outside any group.
        list.setAttribute('aria-labelledby', group.heading ?? 'title');
        group.box.append(list);
      }
      addButton(list, view.controls[item.control]);
      continue;
    }
    list = null;
    if (item.kind === 'text') group.box.append(makeText(item.text));
    if (item.kind === 'picture') group.box.append(makePicture(item.picture));
    if (item.kind === 'heading') {
      const section = document.createElement('section');
      section.className = 'group';
      const heading = document.createElement(`h${Math.min(6, 2 + item.depth)}`);
      heading.id = `group-${++headingCount}`;
      heading.dir = 'auto';
      setName(heading, item.text);
      section.setAttribute('aria-labelledby', heading.id);
      section.append(heading);
      group.box.append(section);
      groups.push({ box: section, heading: heading.id });
    }
  }
  if (!adoptBuilt(items)) itemList.replaceChildren(...items.childNodes);
  keptList.hidden = keptList.childElementCount === 0;
  $('kept-caption').hidden = keptList.hidden;
  nothing.hidden = view.items.length > 0;
}

/// The first screen, when the page as built shows it already (make_site.cmake): its buttons
/// stay, so that nothing is painted twice, and the page takes them for the ones drawn aside.
let builtShown = itemList.childElementCount > 0;

function adoptBuilt(items) {
  if (!builtShown) return false;
  builtShown = false;
  if (items.childElementCount === 0 || items.innerHTML !== itemList.innerHTML) return false;
  const shownButton = (id) => itemList.querySelector(`button[data-id="${id}"]`);
  // The page as built has no kept controls: the first screen's buttons are all in the items.
  for (const id of buttons.keys()) buttons.set(id, shownButton(id));
  for (const entry of holdButtons) {
    entry.button = shownButton(entry.id);
    entry.fill = entry.button.querySelector('.fill');
    entry.progress = entry.button.parentElement.querySelector('[role="progressbar"]');
  }
  return true;
}

/// Each frame: the fill of the buttons whose hold is under way or just ended, from the
/// loaders' own timers. A button whose progress did not change is not touched: a frame of a
/// hold writes one button, not the whole screen.
const drawnHolds = new Set(); // the entries of holdButtons drawn with a hold under way

function showHolds() {
  if (holdButtons.length === 0) return;
  const held = app.holds();
  if (held.length === 0 && drawnHolds.size === 0) return;
  const now = new Set();
  for (const { id, progress: fraction } of held) {
    const entry = holdButtons.find((hold) => hold.id === id);
    if (entry === undefined) continue;
    now.add(entry);
    if (entry.shown === fraction && drawnHolds.has(entry)) continue;
    drawHold(entry, true, fraction);
  }
  for (const entry of drawnHolds) if (!now.has(entry)) drawHold(entry, false, 0);
  drawnHolds.clear();
  for (const entry of now) drawnHolds.add(entry);
}

function drawHold(entry, held, fraction) {
  entry.shown = fraction;
  entry.fill.style.transform = `scaleX(${fraction})`;
  entry.button.classList.toggle('held', held);
  entry.progress.hidden = !held;
  entry.progress.setAttribute('aria-valuenow', String(Math.round(fraction * 100)));
}

/// Takes the view when it changed (a new screen, or objects that came or went), and the hold
/// progress every frame.
function draw() {
  const version = app.viewVersion();
  if (version !== shown.version) {
    $('loading').hidden = true;
    const view = app.view();
    const newScreen = view.screen !== shown.screen;
    // Read before the new items replace the old ones, which clamps the scroll to their length.
    if (newScreen && shown.screen !== null) scrolls.set(shown.screen, scrollY);
    drawItems(view);
    forgetGone();
    const back = view.back;
    backButton.hidden = back.does !== 'returns';
    setName($('back-to'), back.does === 'returns' ? back.title : '');
    backButton.setAttribute('aria-label', back.does === 'returns' ? `Back to ${back.title}` : 'Back');
    if (newScreen) {
      if (title.textContent !== view.title) setName(title, view.title);
      document.title = `${view.title} · screens`;
      if (shown.screen !== null) {
        // Back comes to a screen as it was left: at its scroll. Any other way opens it at the top.
        const kept = wentBack ? scrolls.get(view.screen) : undefined;
        if (!wentBack) scrolls.delete(view.screen);
        window.scrollTo(0, kept ?? 0);
        title.focus({ preventScroll: true });
        bringIn();
      }
      // The new screen is in sight from now: a press while it comes in is not for it.
      app.screenShown(performance.now());
    }
    wentBack = false;
    loadPictures();
    shown = { screen: view.screen, version };
  }
  showHolds();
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
  wentBack = false;
  if (!app.press(id)) return;
  announceHold(id);
  wake(since);
}

/// Lets go of a control; `over` when the finger or key came up on it, which taps it unless
/// its hold fired meanwhile (the bridge says).
function letGo(id, over, since) {
  const tapped = app.letGo(id, over);
  statusLine.textContent = '';
  if (tapped) hint(buttons.get(id));
  wake(since);
}

/// A tap on a control that only a hold opens: a short "Hold to open" by it, said aloud too.
function hint(button) {
  const words = button?.dataset.hint;
  if (!words) return;
  const item = button.parentElement;
  item.querySelector('.hint')?.remove();
  const bubble = document.createElement('span');
  bubble.className = 'hint';
  bubble.setAttribute('aria-hidden', 'true'); // the status line says it
  bubble.textContent = words;
  bubble.addEventListener('animationend', () => bubble.remove());
  item.append(bubble);
  statusLine.textContent = words;
}

/// A hold fired under the finger (it opened a screen or handed over a link): felt where the
/// device can vibrate.
function holdFelt() {
  const heldHold = [...pointers.values(), ...keys.values()].some((id) => buttons.get(id)?.classList.contains('hold'));
  if (heldHold) navigator.vibrate?.(20);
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

/// Whether the app takes input: not before the module has come (the page as built shows the
/// first screen already), nor after a message took the screen's place.
function ready() {
  return app !== null && app.started() && !ended;
}

function onPointerDown(event) {
  const id = controlOf(event.target);
  if (id === null || (event.pointerType === 'mouse' && event.button !== 0)) return;
  if (!ready()) {
    event.preventDefault();
    return;
  }
  // A press just after the screen changed was meant for the screen before (the second tap
  // of a double tap): the bridge's guard says.
  if (!app.mayPress(event.timeStamp)) {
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
  if (!ready()) return;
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
  if (id === null || event.detail !== 0 || !ready()) return;
  if (app.tap(id)) wake(event.timeStamp);
}

function backKey() {
  if (!ready()) return;
  app.back();
  wentBack = true;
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
  const events = app.takeEvents();
  if (events.some((event) => event.kind === 'screen' || event.kind === 'link')) holdFelt();
  for (const event of events) {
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

/// A note over the screen, the screen still there beneath it: its words, a link to tap if
/// any, and one button (Close unless another is given), which also closes it.
function showNote(words, action = null, link = null) {
  const message = $('message');
  $('message-title').textContent = words;
  $('message-lines').hidden = true;
  $('message-action').hidden = false;
  $('message-action').textContent = action?.label ?? 'Close';
  $('message-action').onclick = () => {
    message.hidden = true;
    message.classList.remove('toast');
    action?.run();
  };
  const href = $('message-href');
  href.href = link ?? '';
  href.textContent = link ?? '';
  $('message-link').hidden = link === null;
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
    showNote('The browser blocked the link. Tap it to open it:', null, link);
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

for (const list of [keptList, itemList]) {
  list.addEventListener('pointerdown', onPointerDown);
  list.addEventListener('click', onClick);
  list.addEventListener('contextmenu', (event) => event.preventDefault());
}
// Focus shows as a ring while the keyboard is in use: from a key until the next touch or click.
addEventListener('keydown', (event) => {
  if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) document.documentElement.classList.add('keys');
}, { capture: true });
addEventListener('pointerdown', () => document.documentElement.classList.remove('keys'), { capture: true });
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

// [SECTION] Preview

/// Listens for changes of the content when the server offers it (scripts/serve --watch marks
/// the page), and loads the content again on each.
function previewWatch(module, given) {
  const offered = document.querySelector('meta[name="screens-watch"]')?.content;
  if (!offered || typeof EventSource === 'undefined') return;
  let loading = null;
  let again = false;
  const events = new EventSource(offered);
  events.addEventListener('change', async () => {
    // A save while one loads is loaded after it, once.
    if (loading) {
      again = true;
      return;
    }
    do {
      again = false;
      loading = previewReload(module, given);
      await loading;
      loading = null;
    } while (again);
  });
}

/// The content fetched, checked and loaded again. One that checks starts a new run on the
/// screen that was open (or the nearest above it that it still has) at the same scroll; one
/// that does not leaves the last good one running, with its errors over it.
async function previewReload(module, given) {
  const { bytes, url, errors } = await fetchContent(given);
  if (bytes) await fetchPictures(module, bytes, url);
  const found = errors ?? app.load(bytes, given);
  if (found.length > 0) {
    previewErrors(found);
    return;
  }
  previewErrors([]);
  if (url) contentAddress = url;
  const open = shown.screen ?? app.startScreen();
  const scroll = window.scrollY;
  releaseAll();
  ended = false;
  shown = { screen: null, version: -1 };
  hideMessage();
  if (!app.start(app.nearestScreen(open))) return;
  afterFrame();
  window.scrollTo(0, scroll);
  statusLine.textContent = `The content was loaded again on ${app.screen()}.`;
}

/// The errors of the last save at the bottom of the page, the first few and how many more;
/// none: the overlay goes.
function previewErrors(lines) {
  const shownErrors = 5;
  let overlay = $('preview-errors');
  if (lines.length === 0) {
    overlay?.remove();
    return;
  }
  if (!overlay) {
    overlay = document.createElement('section');
    overlay.id = 'preview-errors';
    overlay.setAttribute('role', 'alert');
    overlay.style.cssText = 'position:fixed;left:8px;right:8px;bottom:8px;max-height:60vh;overflow:auto;' +
      'padding:12px;background:#5c1414f2;color:#fff;border:1px solid #ff8a80;border-radius:8px;' +
      'font:14px/1.4 sans-serif;white-space:pre-wrap;overflow-wrap:anywhere;z-index:10';
    document.body.append(overlay);
  }
  const heading = document.createElement('strong');
  heading.textContent = 'The saved content does not check; the last good content runs:';
  const list = document.createElement('ul');
  for (const line of lines.slice(0, shownErrors)) {
    const item = document.createElement('li');
    item.textContent = line;
    list.append(item);
  }
  if (lines.length > shownErrors) {
    const more = document.createElement('li');
    more.textContent = `${lines.length - shownErrors} more`;
    list.append(more);
  }
  overlay.replaceChildren(heading, list);
}
