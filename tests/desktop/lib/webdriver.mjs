// A small W3C WebDriver client over fetch: just what the desktop tests and the start-up
// benchmark need. Works against WebKitWebDriver and chromedriver alike.

/** @typedef {{ x: number, y: number, width: number, height: number }} Rect */

const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

export class WebDriverError extends Error {
  /**
   * @param {string} command
   * @param {number} status
   * @param {string} error
   * @param {string} message
   */
  constructor(command, status, error, message) {
    super(`${command}: ${error} (${status}): ${message}`);
    this.name = "WebDriverError";
    this.status = status;
    this.error = error;
    this.detail = message;
  }
}

/**
 * Sends one command to a WebDriver server and returns its `value`.
 * @param {string} base server address, e.g. http://127.0.0.1:4444
 * @param {"GET" | "POST" | "DELETE"} method
 * @param {string} path
 * @param {unknown} [body]
 * @param {number} [timeoutMs]
 * @returns {Promise<unknown>}
 */
export async function command(base, method, path, body, timeoutMs = 60_000) {
  const init = /** @type {RequestInit} */ ({
    method,
    headers: { "content-type": "application/json; charset=utf-8" },
    signal: AbortSignal.timeout(timeoutMs),
  });
  if (method === "POST") init.body = JSON.stringify(body ?? {});
  const response = await fetch(`${base}${path}`, init);
  const text = await response.text();
  /** @type {{ value?: unknown }} */
  let parsed;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new WebDriverError(`${method} ${path}`, response.status, "invalid response", text);
  }
  const value = /** @type {Record<string, unknown> | null | undefined} */ (parsed.value);
  if (!response.ok) {
    const error = typeof value?.error === "string" ? value.error : "unknown error";
    const message = typeof value?.message === "string" ? value.message : text;
    throw new WebDriverError(`${method} ${path}`, response.status, error, message);
  }
  return parsed.value;
}

export class Session {
  /**
   * @param {string} base
   * @param {string} id
   * @param {Record<string, unknown>} capabilities
   */
  constructor(base, id, capabilities) {
    this.base = base;
    this.id = id;
    this.capabilities = capabilities;
  }

  /**
   * Opens a new session with the given capabilities (put into `alwaysMatch`).
   * @param {string} base
   * @param {Record<string, unknown>} capabilities
   * @returns {Promise<Session>}
   */
  static async create(base, capabilities) {
    const value = /** @type {{ sessionId: string, capabilities: Record<string, unknown> }} */ (
      await command(base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } })
    );
    return new Session(base, value.sessionId, value.capabilities);
  }

  /**
   * @param {"GET" | "POST" | "DELETE"} method
   * @param {string} path
   * @param {unknown} [body]
   */
  send(method, path, body) {
    return command(this.base, method, `/session/${this.id}${path}`, body);
  }

  /**
   * Runs a function body in the page and returns its result.
   * @param {string} script
   * @param {unknown[]} [args]
   */
  execute(script, args = []) {
    return this.send("POST", "/execute/sync", { script, args });
  }

  /**
   * Runs an asynchronous function body; it finishes by calling its last argument.
   * @param {string} script
   * @param {unknown[]} [args]
   */
  executeAsync(script, args = []) {
    return this.send("POST", "/execute/async", { script, args });
  }

  /** @param {string} url */
  async navigate(url) {
    await this.send("POST", "/url", { url });
  }

  /** @returns {Promise<string>} */
  async currentUrl() {
    return /** @type {string} */ (await this.send("GET", "/url"));
  }

  async refresh() {
    await this.send("POST", "/refresh", {});
  }

  /** @returns {Promise<string>} */
  async title() {
    return /** @type {string} */ (await this.send("GET", "/title"));
  }

  /** @returns {Promise<Rect>} */
  async windowRect() {
    return /** @type {Rect} */ (await this.send("GET", "/window/rect"));
  }

  /**
   * @param {Partial<Rect>} rect
   * @returns {Promise<Rect>}
   */
  async setWindowRect(rect) {
    return /** @type {Rect} */ (await this.send("POST", "/window/rect", rect));
  }

  /**
   * Finds the first element matching a CSS selector; returns its reference.
   * @param {string} selector
   * @returns {Promise<string>}
   */
  async findElement(selector) {
    const value = /** @type {Record<string, string>} */ (
      await this.send("POST", "/element", { using: "css selector", value: selector })
    );
    const id = value[ELEMENT_KEY];
    if (!id) throw new Error(`no element reference in answer for ${selector}: ${JSON.stringify(value)}`);
    return id;
  }

  /** @param {string} elementId */
  async click(elementId) {
    await this.send("POST", `/element/${elementId}/click`, {});
  }

  /** @returns {Promise<Buffer>} a PNG of the current view */
  async screenshot() {
    return Buffer.from(/** @type {string} */ (await this.send("GET", "/screenshot")), "base64");
  }

  async delete() {
    await this.send("DELETE", "");
  }
}
