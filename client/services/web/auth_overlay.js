// The sign-in overlay of the browser build: installed once in the page by
// the game, which then drives it through window.__vhAuth (show, hide,
// setStatus, setTexts) and hears its clicks through window.vhAuthEvent.
// Every text is set as text, never as markup. Answers 1 when the overlay
// is in place, 0 when it could not be built (nothing is left behind then).
(function () {
  if (window.__vhAuth) return 1;
  var FALLBACK = {
    email: "E-mail", pseudo: "Pseudo (optionnel)", password: "Mot de passe",
    showPassword: "Afficher le mot de passe", forgot: "Mot de passe oublié ?",
    titleSave: "SAUVEGARDE TA PROGRESSION", titleLogin: "SE CONNECTER",
    subSave: "Ajoute un e-mail et un mot de passe pour ne jamais perdre ton compte et jouer partout.",
    subLogin: "Retrouve ton compte sur cet appareil.", toggleSave: "J'ai déjà un compte ?",
    toggleLogin: "Créer / sauvegarder mon compte", primarySave: "SAUVEGARDER", primaryLogin: "SE CONNECTER",
    badEmail: "E-mail invalide", badPseudo: "3 à 24 lettres, chiffres, - ou _", badPassword: "8 caractères minimum"
  };
  var PSEUDO = /^[\p{L}\p{N}_\-]{3,24}$/u;
  var style = null, root = null;
  try {
    style = document.createElement("style");
    style.textContent =
      "#vh-auth{position:fixed;inset:0;z-index:2147483647;background:rgba(0,0,0,.55);display:none;" +
      "align-items:center;justify-content:center;font-family:sans-serif}" +
      "#vh-auth.on{display:flex}" +
      "#vh-auth .vh-box{position:relative;box-sizing:border-box;width:420px;max-width:92%;max-height:92%;" +
      "overflow:auto;background:#2b2340;color:#fff;border-radius:14px;padding:22px 22px 16px}" +
      "#vh-auth input[type=email],#vh-auth input[type=text],#vh-auth input[type=password]{width:100%;" +
      "box-sizing:border-box;padding:9px;margin-top:8px;border-radius:8px;border:1px solid #7a6aa8}" +
      "#vh-auth .vh-hint{min-height:1.1em;font-size:12px;color:#ffb199}" +
      "#vh-auth button{cursor:pointer}#vh-auth .vh-close{position:absolute;top:8px;right:10px;" +
      "background:none;border:0;color:#fff;font-size:22px}" +
      "#vh-auth .vh-primary{width:100%;margin-top:12px;padding:10px;border:0;border-radius:10px;" +
      "background:#f2b233;font-weight:bold}#vh-auth .vh-link{background:none;border:0;color:#c9bdf5;" +
      "margin-top:8px;text-decoration:underline}#vh-status{min-height:1.2em;margin-top:8px}";
    root = document.createElement("div");
    root.id = "vh-auth";
    var box = document.createElement("div");
    box.className = "vh-box";
    root.appendChild(box);
    function add(tag, id, cls) {
      var e = document.createElement(tag);
      if (id) e.id = id;
      if (cls) e.className = cls;
      box.appendChild(e);
      return e;
    }
    var close = add("button", null, "vh-close");
    close.type = "button";
    close.textContent = "×";
    var title = add("h2", "vh-title"), sub = add("p", "vh-sub");
    var email = add("input", "vh-email");
    email.type = "email";
    email.autocomplete = "email";
    var emailHint = add("div", "vh-email-h", "vh-hint");
    var pseudo = add("input", "vh-pseudo");
    pseudo.type = "text";
    pseudo.autocomplete = "username";
    var pseudoHint = add("div", "vh-pseudo-h", "vh-hint");
    var pass = add("input", "vh-pass");
    pass.type = "password";
    pass.autocomplete = "current-password";
    var showRow = add("label", "vh-show-l");
    var show = document.createElement("input");
    show.type = "checkbox";
    show.id = "vh-show";
    var showText = document.createElement("span");
    showRow.appendChild(show);
    showRow.appendChild(showText);
    var passHint = add("div", "vh-pass-h", "vh-hint");
    var primary = add("button", null, "vh-primary");
    primary.type = "button";
    var forgot = add("button", "vh-forgot", "vh-link");
    forgot.type = "button";
    var toggle = add("button", "vh-toggle", "vh-link");
    toggle.type = "button";
    var status = add("div", "vh-status");

    var texts = {}, mode = "save";
    function tx(key) { return texts[key] ? String(texts[key]) : FALLBACK[key]; }
    function emailBad(v) {
      var at = v.indexOf("@");
      return !(at > 0 && v.indexOf("@", at + 1) < 0 && v.indexOf(".", at + 1) > at && !/\s/.test(v));
    }
    function check() {
      emailHint.textContent = email.value !== "" && emailBad(email.value) ? tx("badEmail") : "";
      pseudoHint.textContent =
        mode === "save" && pseudo.value !== "" && !PSEUDO.test(pseudo.value.trim()) ? tx("badPseudo") : "";
      passHint.textContent = pass.value !== "" && Array.from(pass.value).length < 8 ? tx("badPassword") : "";
    }
    function setMode(m) {
      mode = m === "login" ? "login" : "save";
      var save = mode === "save";
      title.textContent = tx(save ? "titleSave" : "titleLogin");
      sub.textContent = tx(save ? "subSave" : "subLogin");
      toggle.textContent = tx(save ? "toggleSave" : "toggleLogin");
      primary.textContent = tx(save ? "primarySave" : "primaryLogin");
      pseudo.style.display = pseudoHint.style.display = save ? "" : "none";
      forgot.style.display = save ? "none" : "";
      email.placeholder = tx("email");
      pseudo.placeholder = tx("pseudo");
      pass.placeholder = tx("password");
      showText.textContent = tx("showPassword");
      forgot.textContent = tx("forgot");
      status.textContent = "";
      check();
    }
    function send(action) {
      if (typeof window.vhAuthEvent !== "function") return;
      window.vhAuthEvent(JSON.stringify({
        action: action, email: email.value.trim(), pseudo: pseudo.value.trim(), password: pass.value
      }));
    }
    [email, pseudo, pass].forEach(function (f) { f.addEventListener("input", check); });
    show.addEventListener("change", function () { pass.type = show.checked ? "text" : "password"; });
    toggle.addEventListener("click", function () { setMode(mode === "save" ? "login" : "save"); });
    primary.addEventListener("click", function () { send(mode === "save" ? "save" : "login"); });
    close.addEventListener("click", function () { send("dismiss"); });
    forgot.addEventListener("click", function () { send("forgot"); });
    root.addEventListener("click", function (e) { if (e.target === root) send("dismiss"); });

    document.head.appendChild(style);
    document.body.appendChild(root);
    setMode("save");
    window.__vhAuth = {
      show: function (m) {
        setMode(m);
        root.classList.add("on");
        setTimeout(function () { email.focus(); }, 40);
      },
      hide: function () { root.classList.remove("on"); },
      setStatus: function (text) { status.textContent = text ? String(text) : ""; },
      setTexts: function (obj) { texts = obj && typeof obj === "object" ? obj : {}; setMode(mode); }
    };
    return 1;
  } catch (err) {
    if (root && root.parentNode) root.parentNode.removeChild(root);
    if (style && style.parentNode) style.parentNode.removeChild(style);
    window.__vhAuth = null;
    return 0;
  }
})();
