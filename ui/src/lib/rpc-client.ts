// The page's one RPC client, created while the modules load, addressed at SERVER_URL. The
// session token is read for every call through the reader the authentication session installs
// when it starts; until then calls carry no token.
import { config } from "./config";
import { createRpcClient, type TokenReader } from "./rpc";

let readToken: TokenReader = () => null;

/** Installs the function every call uses to read the session token. */
export function setTokenReader(reader: TokenReader): void {
  readToken = reader;
}

export const rpc = createRpcClient({
  baseUrl: config.SERVER_URL,
  getToken: () => readToken(),
});
