// The main page's script of the web application the HTTP wizard writes:
// the pictures of the panels and instruments, the switches, the numeric
// controls and the tab switches. The server puts each instrument's state
// where the page names it (form_get_value_N_, get_range_N_); the forms go
// back to it with the call to make (call_qk). Texts are set as text, never
// as markup.

function elementOf(id) { return document.getElementById(id); }

// A panel's picture in a window: the window body takes the picture's size.
function imgLoad(img) {
  var body = img.parentNode;
  if (body && img.width > 0) {
    body.style.width = img.width + "px";
    body.style.height = img.height + "px";
  }
}

// A picture of an instrument that changes: reloaded from the server
// without the browser's cache.
function loadControl(img) {
  img.onload = null;
}

function reloadControl(n) {
  var img = elementOf("control_img_" + n + "_");
  if (img) img.src = "/instrImg_" + n + "_?" + new Date().getTime();
}

function sendForm(n, call) {
  var input = elementOf("form_input_ID_" + n + "_");
  var form = elementOf("form_ID_" + n + "_");
  if (!input || !form) return;
  input.value = call;
  form.submit();
  if (typeof RefreshAll == "function") setTimeout("RefreshAll();", 1000);
}

function isTrue(value) { return value == 1 || value == "1" || value == "TRUE" || value == true; }

// --- Switches ------------------------------------------------------------------------------

// An image switch: the picture of its state shown, the other hidden.
function switchLoad(n, value) {
  var on = elementOf("form_input_timg_ID_" + n + "_");
  var off = elementOf("form_input_fimg_ID_" + n + "_");
  if (on) on.style.visibility = isTrue(value) ? "inherit" : "hidden";
  if (off) off.style.visibility = isTrue(value) ? "hidden" : "inherit";
}

// A press on an image switch: the call for the other state.
function switchChange(n, div, logic, refresh) {
  var on = elementOf("form_input_timg_ID_" + n + "_");
  var state = on && on.style.visibility != "hidden";
  sendForm(n, "formcall" + n + (state ? "false" : "true"));
  switchLoad(n, !state);
  if (refresh != null && typeof window["fceRefresh_" + refresh] == "function") setTimeout("fceRefresh_" + refresh + "();", 1000);
}

// A text switch: the button shows the text of its state.
function tswitchLoad(n, value, falseText, trueText) {
  var button = elementOf("form_submit_ID_" + n + "_");
  if (button) button.value = isTrue(value) ? trueText : falseText;
}

function tswitchChange(n, falseText, trueText, logic) {
  var button = elementOf("form_submit_ID_" + n + "_");
  var input = elementOf("form_input_ID_" + n + "_");
  var state = button && button.value == trueText;
  if (input) input.value = "formcall" + n + (state ? "_false" : "_true");
  tswitchLoad(n, !state, falseText, trueText);
  return true;
}

// A change box: asks for the new value, then sends it.
function cswitchChange(img, n, refresh, title, value, actualText, newText, okText, cancelText) {
  var answer = window.prompt(title + "\n" + actualText + " " + value + "\n" + newText, value);
  if (answer == null) return;
  var input = elementOf("form_input_ID_" + n + "_");
  if (input) input.value = "formcall" + n;
  var field = elementOf("form_value_ID_" + n + "_");
  if (field) field.value = answer;
  var form = elementOf("form_ID_" + n + "_");
  if (form) form.submit();
  if (refresh != null && typeof window["fceRefresh_" + refresh] == "function") setTimeout("fceRefresh_" + refresh + "();", 1000);
}

// --- Numeric controls ----------------------------------------------------------------------

function rangeOf(range) {
  var parts = String(range).split(",");
  var low = parseFloat(parts[0]), high = parseFloat(parts[1]);
  if (isNaN(low)) low = 0;
  if (isNaN(high) || high == low) high = low + 1;
  return [low, high];
}

function sendValue(n, value) {
  var field = elementOf("form_value_ID_" + n + "_");
  if (field) field.value = String(value);
  sendForm(n, "formcall" + n + "x");
  reloadControl(n);
}

function pointIn(div, event) {
  var e = event || window.event;
  var r = div.getBoundingClientRect();
  return [e.clientX - r.left, e.clientY - r.top, r.width, r.height];
}

// A knob: the angle of the press from the centre, over the lower 270 degrees.
function setControlKnob(div, n, shift, range) {
  var p = pointIn(div, null);
  var r = rangeOf(range);
  var angle = Math.atan2(p[0] - p[2] / 2, p[3] / 2 - p[1]) * 180 / Math.PI;
  var share = Math.min(1, Math.max(0, (angle + 135) / 270));
  sendValue(n, r[0] + share * (r[1] - r[0]));
}

function setControlHSlider(div, n, shift, range) {
  var p = pointIn(div, null);
  var r = rangeOf(range);
  var share = Math.min(1, Math.max(0, (p[0] - shift) / Math.max(1, p[2] - 2 * shift)));
  sendValue(n, r[0] + share * (r[1] - r[0]));
}

function setControlVSlider(div, n, shift, range) {
  var p = pointIn(div, null);
  var r = rangeOf(range);
  var share = Math.min(1, Math.max(0, 1 - (p[1] - shift) / Math.max(1, p[3] - 2 * shift)));
  sendValue(n, r[0] + share * (r[1] - r[0]));
}

// A check box control: the other end of its range.
function setControlChBox(div, n, shift, range) {
  var r = rangeOf(range);
  var img = elementOf("control_img_" + n + "_");
  var on = img && img.getAttribute("data-on") == "1";
  if (img) img.setAttribute("data-on", on ? "0" : "1");
  sendValue(n, on ? r[0] : r[1]);
}

// --- Tab switches --------------------------------------------------------------------------

// A tab chosen: its page's panel shown, the others of the switch hidden.
function setTabSwitch(panel, tab) {
  var row = tab.parentNode;
  if (row) {
    var tabs = row.getElementsByTagName(tab.tagName);
    for (var i = 0; i < tabs.length; ++i) tabs[i].style.fontWeight = tabs[i] == tab ? "bold" : "normal";
  }
  if (panel == null) return;
  var target = elementOf("Window_" + panel);
  if (target) target.style.visibility = "inherit";
  var input = tab.getAttribute("data-call");
  if (input) sendForm(panel, input);
}
