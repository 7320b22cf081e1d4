// The PDF writer lives here.
