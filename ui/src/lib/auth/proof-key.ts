// The proof key of the desktop sign-in: a random verifier kept in memory and its SHA-256
// challenge, which is what the browser carries. Only the holder of the verifier can exchange the
// code the browser brings back.

export interface ProofKey {
  /** 32 random bytes, base64url without padding: 43 characters. */
  verifier: string;
  /** SHA-256 of the verifier's ASCII text, base64url without padding: 43 characters. */
  challenge: string;
}

/** Base64url without padding. */
export function base64url(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** The S256 challenge of a verifier. */
export async function challengeOf(verifier: string, crypto: Crypto = globalThis.crypto) {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return base64url(new Uint8Array(digest));
}

export async function createProofKey(crypto: Crypto = globalThis.crypto): Promise<ProofKey> {
  const verifier = base64url(crypto.getRandomValues(new Uint8Array(32)));
  return { verifier, challenge: await challengeOf(verifier, crypto) };
}
