// The small script that runs in the head of every page before anything renders: it puts the stored
// (or the system's) theme on the root element so the first paint has the right colours, and on "/"
// marks the root element while the redirect runs for someone who will not see the landing content.
// Inline scripts are hashed into the page's policy when the export is embedded, so this text is
// the same on every page.
export const HEAD_SCRIPT = `(function(){var d=document.documentElement;try{var s=localStorage.getItem("theme"),t=s==="light"||s==="dark"?s:(window.matchMedia&&window.matchMedia("(prefers-color-scheme: dark)").matches?"dark":"light");d.classList.add(t);d.style.colorScheme=t}catch(e){}try{if(location.pathname==="/"&&(window.__QUENLO_BRIDGE__||localStorage.getItem("access_token")))d.setAttribute("data-landing-leaving","true")}catch(e){}})();`;
