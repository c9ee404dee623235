// a11y.js: the game's accessible mirror — the engine's tree of named items (buttons, texts,
// the board as a grid, dialogs) kept in step as DOM elements over the canvas, invisible to
// sight, and a polite live region for what the game announces. Loaded after app.js and
// before the program: the engine's browser backend calls Module.dvA11y.update(tree) after a
// frame that changed the tree and Module.dvA11y.announce(text) for each announcement.
//
// One focus: the element of the game's focused item takes the DOM focus; an element that a
// screen reader focuses or activates hands its id back to the game (dv_web_a11y_focus,
// dv_web_a11y_press), which moves its own ring or cursor there. The keys themselves go to the
// game (the backend hears Tab, the arrows, Enter and Space on the document), so Enter on a
// focused element acts in the game exactly as on the canvas, and never clicks the element too.
'use strict';

(function () {
  const canvas = document.getElementById('game');
  const host = canvas ? canvas.parentNode : document.body;

  const root = document.createElement('div');
  root.id = 'a11y';
  const heading = document.createElement('h1');
  heading.textContent = 'Dravolin';
  root.appendChild(heading);
  const content = document.createElement('div');
  root.appendChild(content);
  host.appendChild(root);

  const live = document.createElement('div');
  live.id = 'a11y-live';
  live.setAttribute('role', 'status');
  live.setAttribute('aria-live', 'polite');
  host.appendChild(live);

  const style = document.createElement('style');
  style.textContent =
    // Over the canvas, where the game draws each item, but unseen and never in the pointer's way.
    '#a11y { position: absolute; overflow: hidden; opacity: 0; pointer-events: none; }' +
    '#a11y * { margin: 0; padding: 0; border: 0; font-size: 12px; }' +
    '#a11y [data-id], #a11y p { position: absolute; overflow: hidden; background: none; color: #000; }' +
    '#a11y h1 { position: absolute; width: 1px; height: 1px; overflow: hidden; }' +
    '#a11y-live { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); white-space: nowrap; }';
  document.head.appendChild(style);

  const byId = new Map();   // id -> element, kept across updates so that the focus stays
  let settingFocus = false; // the mirror itself is moving the DOM focus
  let view = [0, 1136, 640, 0, 640, 1136];

  function call(name, id) {
    if (window.Module && Module.ccall && Module.calledRun) Module.ccall(name, null, ['string'], [id]);
  }

  function place(el, bounds) {
    const [x, y, w, h] = bounds;
    if (!(w > 0 && h > 0)) return;
    const sx = view[4] / (view[2] - view[0]), sy = view[5] / (view[1] - view[3]);
    el.style.left = ((x - view[0]) * sx).toFixed(1) + 'px';
    el.style.top = ((view[1] - (y + h)) * sy).toFixed(1) + 'px';
    el.style.width = (w * sx).toFixed(1) + 'px';
    el.style.height = (h * sy).toFixed(1) + 'px';
  }

  // The element of `node`: its id's, or for a node without an id `spare`, the element without
  // an id that stands where it goes, when it is of the same kind. A new one for each update
  // would be put in before its siblings and move them, and moving the focused element blurs
  // it: a screen reader would hear its focus again with every frame of an animation.
  function elementFor(node, spare) {
    const focusable = node.role === 'button' || node.role === 'gridcell';
    const tag = node.role === 'button' ? 'button' : node.role === 'text' ? 'p' : 'div';
    const role = tag === 'div' ? node.role : null;
    let el = node.id ? byId.get(node.id) : null;
    if (!node.id && spare && !spare.dataset.id && spare.tagName.toLowerCase() === tag &&
        spare.getAttribute('role') === role) {
      el = spare;
    }
    if (!el || el.tagName.toLowerCase() !== tag) {
      el = document.createElement(tag);
      if (tag === 'button') el.type = 'button';
      if (node.id) {
        el.dataset.id = node.id;
        byId.set(node.id, el);
      }
    }
    if (node.role === 'text' || node.role === 'button') {
      if (el.textContent !== node.name) el.textContent = node.name;
    } else {
      el.setAttribute('role', node.role);
      if (node.role === 'gridcell') {
        if (el.textContent !== node.name) el.textContent = node.name;
      } else if (node.name) {
        el.setAttribute('aria-label', node.name);
      } else {
        el.removeAttribute('aria-label');
      }
      if (node.role === 'dialog') el.setAttribute('aria-modal', 'true');
    }
    if (focusable) {
      el.tabIndex = -1;
      place(el, node.bounds);
    } else if (node.role === 'text') {
      place(el, node.bounds);
    }
    fill(el, node.children || []);
    return el;
  }

  // The children of `parent` become `nodes`' elements, in order, moving as little as it can
  // (moving the focused element would blur it).
  function fill(parent, nodes) {
    const wanted = nodes.map((node, i) => elementFor(node, parent.children[i]));
    wanted.forEach((el, i) => {
      if (parent.children[i] !== el) parent.insertBefore(el, parent.children[i] || null);
    });
    while (parent.children.length > wanted.length) parent.removeChild(parent.lastElementChild);
  }

  // A frame's tree is put in place in a task of its own, just after the frame's (the latest
  // one, where frames come faster): the elements' layout, read and written here, stays out of
  // the frame's task.
  let pending = null;
  const later = new MessageChannel();
  later.port1.onmessage = () => {
    const tree = pending;
    pending = null;
    if (tree) apply(tree);
  };
  function update(tree) {
    if (!pending) later.port2.postMessage(0);
    pending = tree;
  }

  function apply(tree) {
    if (canvas) {
      const r = canvas.getBoundingClientRect();
      root.style.left = r.left + window.scrollX + 'px';
      root.style.top = r.top + window.scrollY + 'px';
      root.style.width = r.width + 'px';
      root.style.height = r.height + 'px';
    }
    if (tree.view && tree.view.length === 6) view = tree.view;
    const seen = new Set();
    (function collect(nodes) {
      for (const n of nodes) {
        if (n.id) seen.add(n.id);
        collect(n.children || []);
      }
    })(tree.items || []);
    for (const id of Array.from(byId.keys())) if (!seen.has(id)) byId.delete(id);
    fill(content, tree.items || []);

    // A dialog is modal: what lies beneath is out of reach.
    const top = Array.from(content.children);
    const dialog = top.filter((el) => el.getAttribute('role') === 'dialog').pop();
    for (const el of top) {
      const beneath = dialog && el !== dialog;
      el.inert = !!beneath;
      if (beneath) el.setAttribute('aria-hidden', 'true');
      else el.removeAttribute('aria-hidden');
    }

    const focused = tree.focused ? byId.get(tree.focused) : null;
    for (const el of byId.values()) if (el.tabIndex === 0 && el !== focused) el.tabIndex = -1;
    if (focused) {
      focused.tabIndex = 0;
      if (document.activeElement !== focused) {
        settingFocus = true;
        focused.focus({ preventScroll: true });
        settingFocus = false;
      }
    }
  }

  function announce(text) {
    // Set anew each time, so that a repeated text is read again.
    live.textContent = '';
    setTimeout(() => { live.textContent = text; }, 30);
  }

  // Enter and Space are the game's keys (the backend hears them on the document and leaves
  // their default to the page's own buttons): on the mirror's elements they must not click.
  root.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === ' ') e.preventDefault();
  }, true);
  root.addEventListener('keyup', (e) => {
    if (e.key === ' ') e.preventDefault();
  }, true);
  root.addEventListener('focusin', (e) => {
    const id = e.target && e.target.dataset ? e.target.dataset.id : null;
    if (id && !settingFocus) call('dv_web_a11y_focus', id);
  });
  // A screen reader's activation (a click on the element; the pointer never reaches it).
  root.addEventListener('click', (e) => {
    const el = e.target && e.target.closest ? e.target.closest('[data-id]') : null;
    if (!el) return;
    e.preventDefault();
    call('dv_web_a11y_press', el.dataset.id);
  });

  window.Module = window.Module || {};
  Module.dvA11y = { update: update, announce: announce };
})();
