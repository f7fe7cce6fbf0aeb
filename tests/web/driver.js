// Plays one run of the browser build in headless Chromium and saves what it shows:
//   node driver.js CHROMIUM PROFILE_DIR URL OUT_PREFIX [TIMEOUT_S]
// writes OUT_PREFIX-trace.jsonl (the page's --trace - lines), the screenshots the run hands over
// (--screenshot-at N:NAME, saved as OUT_PREFIX-NAME) and prints the run's exit code.
// The profile folder keeps IndexedDB between runs, as a reload in a player's browser does.
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

(async () => {
  const [chromium, profile, url, prefix, timeoutS] = process.argv.slice(2);
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--autoplay-policy=no-user-gesture-required"];
  // Chromium refuses to start as root without it; the project's users are not root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, userDataDir: profile, args});
  let code = 1;
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 540, height: 960, deviceScaleFactor: 1});
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.exposeFunction("quilloSaveShot", (name, base64) => {
      fs.writeFileSync(prefix + "-" + path.basename(name), Buffer.from(base64, "base64"));
    });
    await page.goto(url, {waitUntil: "load"});
    const deadline = Date.now() + 1000 * (+timeoutS || 600);
    let exit;
    while (Date.now() < deadline) {
      exit = await page.evaluate(() => (window.Module ? window.Module.quilloExit : undefined));
      if (exit !== undefined || errors.length) break;
      await new Promise((r) => setTimeout(r, 200));
    }
    // Settings reach IndexedDB asynchronously: wait until the last save has finished.
    await page.waitForFunction(() => !window.Module.quilloSync || !window.Module.quilloSync.busy, {timeout: 10000});
    const trace = await page.evaluate(() => window.quilloTrace.filter((l) => l.startsWith("{")));
    fs.writeFileSync(prefix + "-trace.jsonl", trace.join("\n") + "\n");
    if (errors.length) console.error("page error: " + errors.join("; "));
    code = exit === undefined ? 124 : exit;
  } finally {
    await browser.close();
  }
  console.log("exit " + code);
  process.exit(0);
})().catch((e) => { console.error(e); process.exit(1); });
