// Writes the host/port table for the URL tests, with the expectations computed by the WHATWG
// URL parser that Node.js ships. Run with Node 20:
//   node make_url_table.mjs            rewrites url_host_port_table.json beside this script
//   node make_url_table.mjs --check    exits non-zero when the checked-in table is out of date
// Expected values: `host` is the URL's hostname (IPv6 in brackets) or null when the string is
// not an absolute URL or has no host; `port` is the explicit port, else the special scheme's
// default port, else 443.
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const inputs = [
  // explicit ports
  "https://api.example.com:8443/rpc",
  "http://example.com:0/",
  "http://example.com:65535/",
  "http://example.com:65536/",
  "http://example.com:00080/",
  "http://example.com:443/",
  "https://example.com:80/",
  "http://example.com:/",
  "http://example.com:8a/",
  "http://example.com:-1/",
  "http://example.com: 80/",
  "http://example.com:80:81/",
  "http://example.com:99999999999999999999/",
  "foo://example.com:99/x",
  // default ports of special schemes, and 443 for everything else
  "https://example.com",
  "http://example.com",
  "ws://example.com/socket",
  "wss://example.com/socket",
  "ftp://files.example.com/pub",
  "HTTP://EXAMPLE.COM/",
  "hTtPs://Example.Com./",
  "gopher://example.com/",
  "foo://example.com",
  "git+ssh://example.com/repo",
  "file://server/share/x",
  "file://server:80/x",
  "file://localhost/etc/hosts",
  "file:///etc/hosts",
  "file://C:/x",
  "file:/server/x",
  // special schemes ignore extra slashes and backslashes
  "http:example.com/a",
  "http:/example.com",
  "http:\\\\example.com\\a",
  "https:////example.com///",
  "http://example.com\\path",
  "foo:/example.com",
  "foo:///example.com",
  // userinfo
  "https://user:pass@example.com:444/",
  "https://user@example.com",
  "http://a@b@example.com/",
  "http://user:pa:ss@example.com/",
  "http://@example.com/",
  "http://user@/",
  "http://user@",
  "http://user@:80/",
  "foo://user@host.example:7/",
  "http://example.com/@evil.example",
  "http://example.com?q=@evil.example",
  "http://example.com#@evil.example",
  // IPv4 forms the URL Standard normalises
  "http://127.0.0.1:8080/",
  "http://127.1/",
  "http://0x7f.1/",
  "http://0x7F000001/",
  "http://2130706433/",
  "http://0177.0.0.1/",
  "http://017700000001/",
  "http://127.0.0.1./",
  "http://0x/",
  "http://00/",
  "http://1.2.3/",
  "http://1.2.65535/",
  "http://1.2.65536/",
  "http://256.0.0.1/",
  "http://1.2.3.256/",
  "http://4294967295/",
  "http://4294967296/",
  "http://1.2.3.4.5/",
  "http://1..2/",
  "http://08/",
  "http://0x1g/",
  "http://example.09/",
  "http://09.example/",
  "http://1.2.3.4x/",
  "foo://0x7f.1/",
  "foo://127.0.0.1:22/",
  // bracketed IPv6
  "http://[::1]:8080/",
  "https://[::1]",
  "http://[0:0:0:0:0:0:0:1]/",
  "http://[2001:DB8:0:0:1:0:0:1]/",
  "http://[2001:db8::0:1:0:0:1]/",
  "http://[1:0:0:2:0:0:0:3]/",
  "http://[::ffff:192.168.0.1]/",
  "http://[::127.0.0.1]/",
  "http://[1:2:3:4:5:6:7:8]/",
  "http://[1:2:3:4:5:6:7:8:9]/",
  "http://[::1:2:3:4:5:6:7]/",
  "http://[1::2::3]/",
  "http://[::1/",
  "http://[::1]x/",
  "http://[:1]/",
  "http://[1:]/",
  "http://[::ffff:1.2.3]/",
  "http://[::ffff:1.2.3.04]/",
  "http://[::ffff:1.2.3.256]/",
  "http://[12345::]/",
  "http://[g::]/",
  "http://[]/",
  "foo://[::1]:9/",
  "foo://[::1]]/",
  // domains: lower-casing, percent-decoding, forbidden code points
  "http://ExAmPlE.CoM/",
  "http://ex%61mple.com/",
  "http://ex%2Eample.com/",
  "http://a..b/",
  "http://-leading-.example/",
  "http://under_score.example/",
  "http://exa mple.com/",
  "http://exa%20mple.com/",
  "http://exa<mple.com/",
  "http://exa^mple.com/",
  "http://exa|mple.com/",
  "http://exa%mple.com/",
  "http://%25/",
  "http://exa%00mple.com/",
  "http://ex*ample.com/",
  "http://ex~ample.com/",
  "http://%5B::1%5D/",
  "foo://Ex%41mple.Com/",
  "foo://exa mple/",
  "foo://exa^mple/",
  "foo://exa%mple/",
  "foo://ex\\ample/",
  // tabs, newlines and surrounding control characters and spaces
  "  https://example.com  ",
  "\thttps://exa\nmple.com:8\r0/",
  "\u0001https://example.com/\u001f",
  // not absolute URLs, or no host
  "",
  " ",
  "example.com",
  "//example.com/",
  "/relative/path",
  "localhost:8080",
  "1http://example.com/",
  "ht tp://example.com/",
  "http//example.com",
  "http:",
  "http://",
  "http:///",
  "https://:443/",
  "http://?q",
  "http://#f",
  "foo://",
  "foo://:99/",
  "mailto:reader@example.com",
  "tel:+2348012345678",
  "data:text/plain,hello",
  "javascript:alert(1)",
  "urn:isbn:9780000000000",
];

const defaults = { "http:": 80, "ws:": 80, "https:": 443, "wss:": 443, "ftp:": 21 };

function expectation(input) {
  let url;
  try {
    url = new URL(input);
  } catch {
    return { input, host: null, port: null };
  }
  if (url.hostname === "") return { input, host: null, port: null };
  const port = url.port !== "" ? Number(url.port) : (defaults[url.protocol] ?? 443);
  return { input, host: url.hostname, port };
}

const here = dirname(fileURLToPath(import.meta.url));
const tablePath = join(here, "url_host_port_table.json");
const table = `${JSON.stringify(inputs.map(expectation), null, 1)}\n`;

if (process.argv.includes("--check")) {
  const current = readFileSync(tablePath, "utf8");
  if (current !== table) {
    console.error(`${tablePath} is out of date: run node ${join(here, "make_url_table.mjs")}`);
    process.exit(1);
  }
  console.log(`${inputs.length} cases match`);
} else {
  writeFileSync(tablePath, table);
  console.log(`wrote ${inputs.length} cases to ${tablePath}`);
}
