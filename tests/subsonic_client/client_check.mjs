// The checks run.sh makes with the subsonic-api package against a server on 127.0.0.1.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';

const { SubsonicAPI } = await import(pathToFileURL(process.env.SUBSONIC_API).href);
const server = process.env.SERVER;
assert.match(server, /^http:\/\/127\.0\.0\.1:\d+$/, 'only a server on loopback is driven');
const song = await readFile(process.env.SONG);
const cover = await readFile(process.env.COVER);

async function orvane(method, path, { token, json, body, headers = {} } = {}) {
  const reply = await fetch(server + path, {
    method,
    headers: { ...headers, ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(json ? { 'Content-Type': 'application/json' } : {}) },
    body: json ? JSON.stringify(json) : body,
  });
  assert.ok(reply.ok, `${method} ${path}: ${reply.status} ${await reply.clone().text()}`);
  return reply.status === 204 ? null : reply.json();
}

// Signed in to the app's routes as the demo account: a song is uploaded and a password made for
// the other app.
const { token } = await orvane('POST', '/auth/login', { json: { email: 'demo@orvane.test', password: 'demo-password' } });
const session = await orvane('POST', '/song/uploads', { token, json: { filename: 'song.mp3', size: song.length } });
for (let offset = 0; offset < song.length; offset += session.chunk_size) {
  await orvane('PUT', `/song/uploads/${session.upload_id}?offset=${offset}`, {
    token, body: song.subarray(offset, offset + session.chunk_size), headers: { 'Content-Type': 'application/octet-stream' },
  });
}
const form = new FormData();
form.append('artist', 'Client Check');
form.append('song_name', 'Test Tone');
form.append('hex_code', '008080');
form.append('upload_id', session.upload_id);
form.append('lyrics', '[00:00.50]First words\n[00:02.00]Last words');
form.append('thumbnail', new Blob([cover], { type: 'image/png' }), 'cover.png');
const uploaded = await orvane('POST', '/song/upload', { token, body: form });
const { password } = await orvane('POST', '/auth/app-passwords', { token, json: { name: 'Client check' } });

const api = new SubsonicAPI({ url: server, auth: { username: 'demo@orvane.test', password } });
const posting = new SubsonicAPI({ url: server, auth: { apiKey: password }, post: true });

const ping = await api.ping();
assert.equal(ping.status, 'ok');
assert.equal(ping.openSubsonic, true);
assert.equal((await posting.ping()).status, 'ok', 'an API key, sent as a form');
const wrong = await new SubsonicAPI({ url: server, auth: { username: 'demo@orvane.test', password: 'demo-password' } }).ping();
assert.equal(wrong.error.code, 40, 'the account password is not taken');

const { artists } = await api.getArtists();
const names = artists.index.flatMap((letter) => letter.artist.map((artist) => artist.name));
assert.ok(names.includes('Client Check') && names.includes('The Lanterns'), names.join(', '));

const found = (await api.search3({ query: 'Test Tone' })).searchResult3;
assert.equal(found.song.length, 1);
const child = found.song[0];
assert.equal(child.id, uploaded.id);
assert.equal(child.album, 'Checked Album');
const { album } = await api.getAlbum({ id: child.albumId });
assert.equal(album.name, 'Checked Album');
assert.equal(album.year, 2024);
assert.deepEqual(album.song.map((s) => s.id), [uploaded.id]);
const everything = (await api.search3({ query: '', songCount: 500 })).searchResult3;
assert.equal(everything.song.length, 9, 'an empty query lists the whole library');

const streamed = Buffer.from(await (await api.stream({ id: child.id })).arrayBuffer());
assert.ok(streamed.equals(song), 'the stream is the uploaded file, byte for byte');
const art = await api.getCoverArt({ id: child.albumId, size: 64 });
assert.equal(art.status, 200);
assert.match(art.headers.get('content-type'), /^image\//);
assert.ok((await art.arrayBuffer()).byteLength > 0);

assert.equal((await api.star({ albumId: child.albumId, id: child.id })).status, 'ok');
const { starred2 } = await api.getStarred2();
assert.deepEqual(starred2.song.map((s) => s.id), [child.id]);
assert.deepEqual(starred2.album.map((a) => a.id), [child.albumId]);
const favourites = await orvane('GET', '/song/list?favorites=true', { token });
assert.deepEqual(favourites.items.map((s) => s.id), [child.id], 'the app sees the same favourites');

const made = (await api.createPlaylist({ name: 'From the phone', songId: [child.id] })).playlist;
assert.equal((await api.updatePlaylist({ playlistId: made.id, name: 'Renamed on the phone' })).status, 'ok');
const { playlist } = await api.getPlaylist({ id: made.id });
assert.equal(playlist.name, 'Renamed on the phone');
assert.deepEqual(playlist.entry.map((s) => s.id), [child.id]);
assert.equal((await orvane('GET', `/playlists/${made.id}`, { token })).name, 'Renamed on the phone');
assert.equal((await api.deletePlaylist({ id: made.id })).status, 'ok');
assert.equal((await api.getPlaylists()).playlists.playlist?.length ?? 0, 0);

assert.equal((await api.scrobble({ id: child.id, time: Date.now() - 1000 })).status, 'ok');
const { albumList2 } = await api.getAlbumList2({ type: 'recent' });
assert.deepEqual(albumList2.album.map((a) => a.id), [child.albumId]);

const { lyricsList } = await api.getLyricsBySongId({ id: child.id });
const lyrics = lyricsList.structuredLyrics[0];
assert.equal(lyrics.synced, true);
assert.deepEqual(lyrics.line, [{ start: 500, value: 'First words' }, { start: 2000, value: 'Last words' }]);

console.log('subsonic-api drove /rest/: ping, artists, an album, search, stream, cover art, star, a playlist, scrobble, lyrics');
