"""Local stand-in for the installer's services: logging, and a test-control API."""
