// Replaced by the record-file engine.
