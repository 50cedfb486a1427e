// The small script that runs in the head of every page before anything renders: it puts the stored
// (or the system's) theme on the root element so the first paint has the right colours, marks the
// root element with data-stored-session while a session is stored (guest pages show their wait
// instead of their form then), on "/" marks it while the redirect runs for someone who will not see
// the landing content, and on the start page's own addresses ("/", "/index.html", where the program
// opens) leaves at once for "/track" or "/signin", before anything else of the page loads.
// Inline scripts are hashed into the page's policy when the export is embedded, so this text is
// the same on every page.
export const HEAD_SCRIPT = `(function(){var d=document.documentElement;try{var s=localStorage.getItem("theme"),t=s==="light"||s==="dark"?s:(window.matchMedia&&window.matchMedia("(prefers-color-scheme: dark)").matches?"dark":"light");d.classList.add(t);d.style.colorScheme=t}catch(e){}var k=null;try{k=localStorage.getItem("access_token");if(k)d.setAttribute("data-stored-session","");if(location.pathname==="/"&&(window.__QUENLO_BRIDGE__||k))d.setAttribute("data-landing-leaving","true")}catch(e){}if(location.pathname==="/"||location.pathname==="/index.html")location.replace(k?"/track":"/signin")})();`;

// The start page's own script, run where the page begins, before the page's code loads: it leaves at
// once for "/track" when a session is stored, else for "/signin", also from the paths the start page
// is served for without a page of their own, so the next page is on screen without a round of the
// client router.
export const START_SCRIPT = `(function(){var k=null;try{k=localStorage.getItem("access_token")}catch(e){}location.replace(k?"/track":"/signin")})();`;
